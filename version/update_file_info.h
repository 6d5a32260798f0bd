// One file to fetch from the patch server: a patch archive of the plan, a repair file or the
// patcher archive.
#pragma once

#include <cstdint>
#include <string>

namespace svt {

struct UpdateFileInfo {
    std::string name;          // name on the patch server (UTF-8)
    std::string localPath;     // where it goes, relative to the game folder (UTF-8)
    std::string remoteFolder;  // empty for plan records; the FTP job fills it
    std::uint32_t size = 0;    // filled from the server before the download
    std::uint32_t version = 0;
    // A patch archive: the build it brings the client to once applied whole (its manifest
    // section); `version` is the plan's target.
    std::uint32_t stepVersion = 0;
};

}  // namespace svt
