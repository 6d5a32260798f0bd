/*
 * Writes the planned tree. The sorvanta folder is first built complete in a sibling ".new" folder
 * and signed there if a signer was given. That folder is then swapped in place of the old one, so
 * the served folder never holds a half-written tree. The notice pages are written last, directly
 * into svtpatch\Notice. When building, signing or swapping fails, the .new folder is removed.
 */
#include "tools/publish/tree_writer.h"

#include "framework/text.h"
#include "tools/publish/file_system.h"
#include "tools/publish/notice_pages.h"
#include "tools/publish/zip_writer.h"

namespace svt::publish {

namespace {

// Appends LastErrorText, so it must be called right after the failing file system call.
bool Fail(std::string* error, const std::string& what) {
    *error = what + ": " + LastErrorText();
    return false;
}

bool WriteArchive(const PublishPlan& plan, const VersionStep& step, const std::wstring& folder,
                  std::string* log, std::string* error) {
    const ClientBuild* build = nullptr;
    // The build whose version is the step's target supplies the contents of the changed files.
    for (const ClientBuild& b : plan.builds) {
        if (b.version == step.to) build = &b;
    }
    const std::string name = ArchiveName(step.to);
    ZipWriter zip;
    if (!zip.Create(JoinPath(folder, Widen(name)), error)) return false;
    for (const ClientFile& file : step.changed) {
        // Each file is stored under its relative client name.
        if (!zip.AddFile(PathOf(*build, file), file.name, error)) return false;
    }
    if (!zip.Finish(error)) return false;
    *log += "  " + name + ": " + std::to_string(step.changed.size()) + " files added or changed (" +
            std::to_string(step.from) + " -> " + std::to_string(step.to) + ")\n";
    return true;
}

bool WritePackage(const PublishPlan& plan, const std::wstring& folder, std::string* log,
                  std::string* error) {
    const ClientBuild& newest = plan.builds.back();
    for (const ClientFile& file : newest.files) {
        if (!CopyFileTo(PathOf(newest, file), PathBelow(folder, file.name)))
            return Fail(error, "cannot copy " + file.name + " into the package folder");
    }
    if (!WriteWholeFile(JoinPath(folder, L"PackageInfo.txt"), plan.packageList))
        return Fail(error, "cannot write PackageInfo.txt");
    *log += "  package: " + std::to_string(newest.files.size()) + " files of build " +
            std::to_string(newest.version) + " and PackageInfo.txt\n";
    return true;
}

bool WritePatcherArchives(const PublishPlan& plan, const std::wstring& folder, std::string* log,
                          std::string* error) {
    if (plan.patcherExe.empty()) return true;
    if (!CreateFolders(folder)) return Fail(error, "cannot create the patcher folder");
    // Each archive holds the executable under the name the patcher of that channel runs as.
    static const char* const kArchives[][2] = {{"patcher.zip", "patcher.exe"},
                                               {"patch4st.zip", "patch4st.exe"}};
    for (const auto& [archive, entry] : kArchives) {
        ZipWriter zip;
        if (!zip.Create(JoinPath(folder, Widen(archive)), error) ||
            !zip.AddFile(plan.patcherExe, entry, error) || !zip.Finish(error)) {
            return false;
        }
    }
    *log += "  patcher\\patcher.zip, patcher\\patch4st.zip: " + Narrow(plan.patcherExe) + "\n";
    return true;
}

bool WriteSorvantaFolder(const PublishPlan& plan, const std::wstring& folder, std::string* log,
                         std::string* error) {
    // A .new folder left over from an earlier failed run is removed first, so no stale files end
    // up in the new tree.
    if (!RemoveTree(folder) || !CreateFolders(folder))
        return Fail(error, "cannot prepare the folder " + Narrow(folder));
    for (const VersionStep& step : plan.steps) {
        // Steps without changes are skipped, matching the archive versions listed in the manifest.
        if (!step.changed.empty() && !WriteArchive(plan, step, folder, log, error)) return false;
    }
    if (!WritePackage(plan, JoinPath(folder, L"package"), log, error)) return false;
    if (!CopyFileTo(PathOf(plan.builds.back(), plan.gameExe),
                    JoinPath(folder, Widen(kGameExeName))))
        return Fail(error, std::string("cannot copy ") + kGameExeName);
    if (!WritePatcherArchives(plan, JoinPath(folder, L"patcher"), log, error)) return false;
    if (!WriteWholeFile(JoinPath(folder, L"Update.ini"), FormatManifest(plan.manifest)))
        return Fail(error, "cannot write Update.ini");
    return true;
}

// Puts the new folder in the place of the old one; the old one is removed afterwards.
bool SwapIn(const std::wstring& fresh, const std::wstring& target, std::string* error) {
    // Example: svtpatch\sorvanta is moved to sorvanta.old, then sorvanta.new is moved to sorvanta,
    // and finally sorvanta.old is removed.
    const std::wstring previous = target + L".old";
    // A leftover .old folder is cleared first so the move aside has a free name.
    if (!RemoveTree(previous)) return Fail(error, "cannot remove " + Narrow(previous));
    const bool hadOld = IsFolder(target);
    if (hadOld && !MovePath(target, previous))
        return Fail(error, "cannot move the old " + Narrow(target) + " aside");
    if (!MovePath(fresh, target)) {
        const bool failed = Fail(error, "cannot move the new tree into " + Narrow(target));
        // The old folder is moved back, so the previous tree stays in place.
        if (hadOld) MovePath(previous, target);
        return failed;
    }
    // The new tree is already in place, so failing to remove the old copy does not fail the
    // publish.
    RemoveTree(previous);
    return true;
}

bool WriteNoticePages(const PublishPlan& plan, const std::wstring& folder, std::string* error) {
    for (const NoticePage& page : MakeNoticePages(plan.manifest.serverVersion)) {
        if (!WriteWholeFile(JoinPath(folder, Widen(page.fileName)), page.html))
            return Fail(error, "cannot write " + page.fileName);
    }
    return true;
}

}  // namespace

bool WritePublishedTree(const PublishPlan& plan, const std::wstring& output, TreeSigner* signer,
                        std::string* log, std::string* error) {
    // The output is made absolute before the sibling paths are derived from it.
    const std::wstring root = JoinPath(FullPath(output), L"svtpatch");
    const std::wstring target = JoinPath(root, L"sorvanta");
    const std::wstring fresh = target + L".new";
    if (!WriteSorvantaFolder(plan, fresh, log, error) ||
        (signer && !signer->Sign(fresh, log, error))) {
        RemoveTree(fresh);
        return false;
    }
    if (!SwapIn(fresh, target, error)) {
        RemoveTree(fresh);
        return false;
    }
    // A failure here leaves the new sorvanta folder already in place.
    if (!WriteNoticePages(plan, JoinPath(root, L"Notice"), error)) return false;
    *log += "  Notice: rolling3img.html and the pages of the partner channels\n";
    return true;
}

}  // namespace svt::publish
