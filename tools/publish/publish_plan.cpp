/*
 * Decides everything a publish will write, in a fixed order. The folders are checked, the builds
 * are loaded oldest first, and the newest build sets the server version. Next the check version,
 * the patcher and the game executable are settled and the version steps are computed. The steps
 * then feed the manifest's archive list and the last-change versions of the CP949 file check list.
 * Findings that do not stop the publish are collected as notes for the operator.
 */
#include "tools/publish/publish_plan.h"

#include <map>

#include "framework/text.h"
#include "tools/publish/file_system.h"
#include "tools/publish/package_list.h"
#include "tools/publish/version_history.h"

namespace svt::publish {

namespace {

std::string Quoted(const std::wstring& path) { return "'" + Narrow(path) + "'"; }

bool CheckFolders(const PublishOptions& options, std::string* error) {
    if (!IsFolder(options.input)) {
        *error = "the input folder " + Quoted(options.input) + " does not exist";
        return false;
    }
    if (IsSameOrInside(options.output, options.input)) {
        *error = "the output folder " + Quoted(options.output) +
                 " lies inside the input folder; choose one outside it";
        return false;
    }
    // The writer moves svtpatch\sorvanta aside and removes it, so an input folder below svtpatch
    // could be moved away or deleted with it.
    if (IsSameOrInside(options.input, JoinPath(options.output, L"svtpatch"))) {
        *error = "the input folder lies inside the tree this publish replaces (" +
                 Narrow(JoinPath(options.output, L"svtpatch")) + ")";
        return false;
    }
    return true;
}

bool DecideCheckVersion(const PublishOptions& options, PublishPlan* plan, std::string* error) {
    const std::uint32_t newest = plan->builds.back().version;
    // Example: newest 6002 gives lowest 5000, so an explicit check version must lie between 5000
    // and 6002.
    const std::uint32_t lowest = LowestPatchableVersion(newest);
    if (options.checkVersion) {
        const std::uint32_t check = *options.checkVersion;
        if (check > newest) {
            *error = "the check version " + std::to_string(check) + " is above the newest build " +
                     std::to_string(newest);
            return false;
        }
        if (check < lowest) {
            *error = "the check version " + std::to_string(check) + " lets clients below " +
                     std::to_string(lowest) +
                     " through, but the patcher brings a client up by one major version at "
                     "most; use a check version of at least " +
                     std::to_string(lowest);
            return false;
        }
        plan->manifest.checkVersion = check;
        return true;
    }
    // Without --check-version, the oldest build not below lowest becomes the check version, and
    // each older build only earns a note. Example: builds 4000, 5001 and 6002 give a note for 4000
    // and a check version of 5001.
    for (const ClientBuild& build : plan->builds) {
        if (build.version < lowest) {
            plan->notes.push_back("build " + std::to_string(build.version) +
                                  " is more than one major version behind " +
                                  std::to_string(newest) + "; its clients are asked to reinstall");
            continue;
        }
        plan->manifest.checkVersion = build.version;
        return true;
    }
    return true;  // unreachable: the newest build is never below `lowest`
}

bool CheckPatcher(const PublishOptions& options, PublishPlan* plan, std::string* error) {
    // Stored even when it is zero, so the manifest always carries the option's value.
    plan->manifest.patcherVersion = options.patcherVersion;
    if (options.patcherExe.empty()) {
        if (options.patcherVersion > 0) {
            *error = "the patcher version " + std::to_string(options.patcherVersion) +
                     " needs the patcher.exe to serve (--patcher FILE)";
            return false;
        }
        return true;
    }
    if (!IsFile(options.patcherExe)) {
        *error = "the patcher " + Quoted(options.patcherExe) + " does not exist";
        return false;
    }
    plan->patcherExe = FullPath(options.patcherExe);
    return true;
}

bool FindGameExe(PublishPlan* plan, std::string* error) {
    const ClientBuild& newest = plan->builds.back();
    const ClientFile* exe = FindFile(newest, kGameExeName);
    if (!exe) {
        *error = "the newest build " + Quoted(newest.folder) + " has no " + kGameExeName;
        return false;
    }
    plan->gameExe = *exe;
    plan->manifest.exeSize = static_cast<std::uint32_t>(exe->size);
    return true;
}

// The version whose build last changed each file of the newest build.
std::map<std::wstring, std::uint32_t> LastChanges(const PublishPlan& plan) {
    std::map<std::wstring, std::uint32_t> changed;
    // Each file of the oldest build starts at the oldest version. Each step then overwrites the
    // files it changed with its own target version, so with the steps in order the last change
    // wins.
    for (const ClientFile& file : plan.builds.front().files)
        changed[file.key] = plan.builds.front().version;
    for (const VersionStep& step : plan.steps) {
        for (const ClientFile& file : step.changed) changed[file.key] = step.to;
    }
    return changed;
}

bool MakePackageList(PublishPlan* plan, std::string* error) {
    const std::map<std::wstring, std::uint32_t> changed = LastChanges(*plan);
    std::vector<ListEntry> entries;
    for (const ClientFile& file : plan->builds.back().files) {
        // A top-level file with this key would be copied into the package folder under the very
        // name the check list is written to.
        if (file.key == L"PACKAGEINFO.TXT") {
            *error =
                "the newest build holds a file PackageInfo.txt at its top, which would "
                "take the place of the file check list";
            return false;
        }
        // at() throws for a key with no recorded change, so this relies on every newest file being
        // in the oldest build or in some step's changed files.
        entries.push_back({file.name, file.size, changed.at(file.key)});
    }
    return FormatPackageList(plan->manifest.serverVersion, plan->manifest.checkVersion, entries,
                             &plan->packageList, error);
}

void NoteSteps(PublishPlan* plan) {
    for (const VersionStep& step : plan->steps) {
        // A step with no changed files is left out of the manifest's archive versions, matching
        // the writer, which makes no archive for it.
        if (step.changed.empty()) {
            plan->notes.push_back("build " + std::to_string(step.to) + " changes nothing since " +
                                  std::to_string(step.from) + "; it gets no archive");
        } else {
            plan->manifest.archiveVersions.push_back(step.to);
        }
        for (const std::string& name : step.removed) {
            plan->notes.push_back("build " + std::to_string(step.to) + " no longer has " + name +
                                  "; patch archives cannot delete files, so patched clients "
                                  "keep it");
        }
    }
}

}  // namespace

std::uint32_t LowestPatchableVersion(std::uint32_t serverVersion) {
    const std::uint32_t major = serverVersion / 1000;
    // Example: 6002 gives 5000, and 999 gives 0, because a major version of 0 has no earlier major
    // version.
    return major == 0 ? 0 : (major - 1) * 1000;
}

bool PreparePublish(const PublishOptions& options, PublishPlan* plan, std::string* error) {
    // Order matters. The check version, the game executable and the steps all read builds.back(),
    // so LoadHistory must run first. MakePackageList needs the steps and both versions settled
    // before it runs.
    if (!CheckFolders(options, error)) return false;
    if (!LoadHistory(FullPath(options.input), &plan->builds, error)) return false;
    plan->manifest.serverVersion = plan->builds.back().version;
    plan->manifest.gameCode = options.gameCode;
    if (!DecideCheckVersion(options, plan, error) || !CheckPatcher(options, plan, error) ||
        !FindGameExe(plan, error)) {
        return false;
    }
    if (!ComputeSteps(plan->builds, &plan->steps, error)) return false;
    NoteSteps(plan);
    return MakePackageList(plan, error);
}

}  // namespace svt::publish
