// Turns the installed version and the server's version into the ordered list of patch archives.
// Pure logic: which versions have an archive is asked through a callback.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "version/plan_state.h"
#include "version/update_file_info.h"

namespace svt {

// Versions are major * 1000 + minor.
inline constexpr std::uint32_t kMinorsPerMajor = 1000;
inline constexpr std::uint32_t kMaxServerVersion = 80000;

struct ServerVersion {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t checkVersion = 0;  // oldest client that patch archives can still bring up
};

struct PatchPlan {
    PlanState state = PLAN_NONE;
    std::uint32_t serverVersion = 0;
    bool clientMajorKnown = false;  // false when planning stopped before looking at the majors
    std::uint32_t clientMajor = 0;
    std::vector<UpdateFileInfo> archives;  // oldest first
    // PLAN_INVALID for a sound server version that is below the client's.
    bool clientAhead = false;

    bool succeeded() const { return state == PLAN_PATCH || state == PLAN_LATEST; }
};

// True when the manifest marks an archive for this version.
using ArchiveExists = std::function<bool(std::uint32_t version)>;

// A version the planning can work with: a minor below kMinorsPerMajor and at most
// kMaxServerVersion in all.
bool IsValidServerVersion(const ServerVersion& server);

PatchPlan PlanPatch(std::uint32_t clientVersion, const ServerVersion& server,
                    const ArchiveExists& archiveExists);

// "SORVANTA%02d%03d.zip"
std::string PatchArchiveName(std::uint32_t major, std::uint32_t minor);

// The manifest section of a version: "%05d".
std::string VersionSectionName(std::uint32_t version);

}  // namespace svt
