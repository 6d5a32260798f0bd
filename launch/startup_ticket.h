// Reading and checking the launch ticket of this process.
#pragma once

#include <string>

#include "launch/launch_ticket.h"

namespace svt {

// The first command-line argument as the portal's 8-bit (CP949) bytes; empty when missing.
std::string TicketArgumentOfProcess();

// English name of the system default locale's language without a script or region
// qualifier, e.g. "Korean", "Chinese".
std::string SystemLanguageName();

// Checks this process's ticket. A refusal shows its message (if any) in a message box; the
// caller then ends the program. Returns the parameters of an accepted ticket.
// `why` receives the refusal's message, or "refused silently".
bool AcceptLaunchTicket(TicketParams& params, std::string* why = nullptr);

// A plain message box with an OK button, owned by `owner` (may be null).
void ShowMessage(void* owner, std::string_view text);

}  // namespace svt
