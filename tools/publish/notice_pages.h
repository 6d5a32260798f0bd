// The news pages the patcher's notice panel (191 x 95 pixels) shows, one per channel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace svt::publish {

struct NoticePage {
    std::string fileName;  // "rolling3img.html", "rolling3img_Rovi.html", ...
    std::string html;      // UTF-8
};

// The home page and the pages of the partner channels, naming the current client version.
std::vector<NoticePage> MakeNoticePages(std::uint32_t serverVersion);

}  // namespace svt::publish
