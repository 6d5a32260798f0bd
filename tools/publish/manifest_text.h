// The update manifest "Update.ini" and the names it gives the patch archives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace svt::publish {

struct ManifestValues {
    std::uint32_t serverVersion = 0;  // major * 1000 + minor
    std::uint32_t checkVersion = 0;
    std::uint32_t patcherVersion = 0;
    std::string gameCode;
    std::uint32_t exeSize = 0;
    std::vector<std::uint32_t> archiveVersions;  // versions that have an archive, ascending
};

// "SORVANTA%02d%03d.zip" of the version's major and minor.
std::string ArchiveName(std::uint32_t version);

// Section VERSION, then one "%05d" section with EXISTENCE=TRUE per archive; CRLF lines.
std::string FormatManifest(const ManifestValues& values);

}  // namespace svt::publish
