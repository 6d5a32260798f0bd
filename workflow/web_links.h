// The pages of the game's web site that the main window's link buttons open.
#pragma once

#include <string>

namespace svt {

// "https://" + host + the page's path for a link command (1001, 1007, 1008, 1009, 1011); empty
// for any other command.
std::string WebLinkAddress(int command, const std::string& webHost);

// Opens the address maximised in "msedge.exe", or in the default browser when that cannot be
// started. Failures are not reported.
void OpenInBrowser(const std::string& address);

}  // namespace svt
