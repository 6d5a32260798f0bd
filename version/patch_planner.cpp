#include "version/patch_planner.h"

#include <cstdio>

namespace svt {

namespace {

UpdateFileInfo PlanRecord(std::uint32_t major, std::uint32_t minor, std::uint32_t target) {
    UpdateFileInfo info;
    info.name = PatchArchiveName(major, minor);
    info.localPath = info.name;
    info.version = target;
    info.stepVersion = major * kMinorsPerMajor + minor;
    return info;
}

// Walks the client's major and the next one, one minor step at a time.
std::vector<UpdateFileInfo> CollectArchives(std::uint32_t clientVersion, std::uint32_t clientMajor,
                                            std::uint32_t last, std::uint32_t target,
                                            const ArchiveExists& archiveExists) {
    std::vector<UpdateFileInfo> archives;
    for (std::uint32_t i = clientVersion % kMinorsPerMajor + 1; i <= last; ++i) {
        const bool sameMajor = i < kMinorsPerMajor;
        const std::uint32_t major = sameMajor ? clientMajor : clientMajor + 1;
        const std::uint32_t minor = sameMajor ? i : i - kMinorsPerMajor;
        if (archiveExists(major * kMinorsPerMajor + minor))
            archives.push_back(PlanRecord(major, minor, target));
    }
    return archives;
}

}  // namespace

bool IsValidServerVersion(const ServerVersion& server) {
    // Computed wide so that a huge major cannot wrap around into the allowed range.
    const std::uint64_t wide = std::uint64_t{server.major} * kMinorsPerMajor + server.minor;
    return server.minor < kMinorsPerMajor && wide <= kMaxServerVersion;
}

PatchPlan PlanPatch(std::uint32_t clientVersion, const ServerVersion& server,
                    const ArchiveExists& archiveExists) {
    PatchPlan plan;
    plan.serverVersion =
        static_cast<std::uint32_t>(std::uint64_t{server.major} * kMinorsPerMajor + server.minor);
    // A minor of 1000 or more would also make the walk below visit up to 4 billion versions.
    if (!IsValidServerVersion(server)) {
        plan.state = PLAN_INVALID;
        return plan;
    }
    const std::uint32_t target = plan.serverVersion;
    if (clientVersion == target) {
        plan.state = PLAN_LATEST;
        return plan;
    }
    if (clientVersion > target) {
        plan.state = PLAN_INVALID;
        // A manifest without a major (not a manifest at all) names no build to go to.
        plan.clientAhead = server.major > 0;
        return plan;
    }
    plan.clientMajorKnown = true;
    plan.clientMajor = clientVersion / kMinorsPerMajor;
    // Archives only bridge to the next major: a client two majors behind cannot be patched.
    if (clientVersion < server.checkVersion || plan.clientMajor + 1 < server.major) {
        plan.state = PLAN_TOO_OLD;
        return plan;
    }
    const std::uint32_t last =
        plan.clientMajor < server.major ? server.minor + kMinorsPerMajor : server.minor;
    plan.state = PLAN_PATCH;
    plan.archives = CollectArchives(clientVersion, plan.clientMajor, last, target, archiveExists);
    return plan;
}

std::string PatchArchiveName(std::uint32_t major, std::uint32_t minor) {
    char name[48];
    std::snprintf(name, sizeof(name), "SORVANTA%02u%03u.zip", major, minor);
    return name;
}

std::string VersionSectionName(std::uint32_t version) {
    char name[16];
    std::snprintf(name, sizeof(name), "%05u", version);
    return name;
}

}  // namespace svt
