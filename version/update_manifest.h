// Reading the update manifest "Update.ini" that the patch server publishes.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "version/patch_planner.h"

namespace svt {

// Section "VERSION"; every missing key reads as 0 or empty.
struct UpdateManifest {
    std::string gameCode;  // at most 31 characters
    std::uint32_t patcherVersion = 0;
    ServerVersion server;
    std::uint32_t exeSize = 0;
};

// Far above any real manifest (a history of 10,000 versions is about 300 KB): the INI functions
// read the whole file again for every key, so a larger one is refused before it is read.
inline constexpr std::uint64_t kLargestManifest = 1u << 20;

// False when the manifest at `path` (UTF-8) is larger than kLargestManifest.
bool ManifestSizeIsSane(const std::string& path);

// `path` is the full path of the manifest (UTF-8).
UpdateManifest ReadUpdateManifest(const std::string& path);

// True when the version's section says EXISTENCE=TRUE (exactly that, case-sensitive).
bool ManifestHasArchive(const std::string& path, std::uint32_t version);

// Every version whose section says EXISTENCE=TRUE. Reads the manifest's section names once and
// looks only into the sections that are there, so that planning costs what the manifest holds,
// not one file read per version step.
std::set<std::uint32_t> ManifestArchiveVersions(const std::string& path);

}  // namespace svt
