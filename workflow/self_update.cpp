/*
 * Replaces the running patcher with the one from the patch server's archive. UpdatePatcher renames
 * the running executable out of the way and fetches the archive while answering the window. When
 * the archive passes the signature check, it extracts the archive into the current directory and
 * records the new version. On any failure it puts the old executable back, then tells the player
 * and quits the run. RemoveLeftovers clears the parked executable and the archive on a later
 * start.
 */
#include "workflow/self_update.h"

#include <windows.h>

#include "archive/archive_extractor.h"
#include "download/download_manager.h"
#include "framework/text.h"
#include "version/version_manager.h"
#include "workflow/answering_fetch.h"
#include "workflow/local_files.h"

namespace svt {

namespace {

constexpr char kParkedPatcher[] = "old_patcher.exe";

struct PatcherFiles {
    const char* executable;
    const char* remoteArchive;
    const char* localArchive;
};

// The vexorChannel ticket uses a separate set of executable and archive names.
PatcherFiles PatcherFilesOf(const TicketParams& ticket) {
    if (ticket.vexorChannel) return {"patch4st.exe", "patcher\\patch4st.zip", "patch4st.zip"};
    return {"patcher.exe", "patcher\\patcher.zip", "patcher.zip"};
}

// Failures to delete are ignored.
void Remove(const char* name) { DeleteFileW(Widen(name).c_str()); }

bool Rename(const char* from, const char* to) {
    return MoveFileW(Widen(from).c_str(), Widen(to).c_str());
}

}  // namespace

void SelfUpdate::RemoveLeftovers() {
    if (FileExists(kParkedPatcher)) Remove(kParkedPatcher);
    const PatcherFiles files = PatcherFilesOf(run_.ticket);
    if (FileExists(files.localArchive)) Remove(files.localArchive);
}

void SelfUpdate::UpdatePatcher() {
    const PatcherFiles files = PatcherFilesOf(run_.ticket);
    // If the rename fails, parked stays false and no later step renames anything back.
    const bool parked = Rename(files.executable, kParkedPatcher);

    // The message stays "outdated" unless the new executable is in place.
    std::string message = kTextPatcherOutdated;
    const FetchEnd fetched = FetchWhileAnswering(run_, files.remoteArchive, files.localArchive);
    // A stopped fetch returns without telling the player or ending the run.
    if (fetched == FetchEnd::kStopped) {
        // Closing: the patcher stays the one that runs.
        if (parked) Rename(kParkedPatcher, files.executable);
        return;
    }
    if (fetched == FetchEnd::kFetched &&
        signed_.FetchedFileIsGenuine(files.remoteArchive, files.localArchive)) {
        // A close or cancel delivered meanwhile waits: the run ends after this step anyway.
        run_.extracting = true;
        // The callback pumps window messages during extraction. The extracting flag makes a close
        // or cancel wait, and the deferred flags are then dropped.
        const bool complete = ExtractArchive(files.localArchive, CurrentDirectory(),
                                             [this] { run_.window.DeliverPendingMessages(); });
        run_.extracting = false;
        run_.closeDeferred = false;
        run_.cancelDeferred = false;
        Remove(files.localArchive);
        Sleep(5);
        // Success needs a complete extraction and the executable present.
        if (complete && FileExists(files.executable)) {
            // The attributes are reset to archive only, clearing any others the extraction set.
            SetFileAttributesW(Widen(files.executable).c_str(), FILE_ATTRIBUTE_ARCHIVE);
            message =
                run_.versions->StorePatcherVersion() ? kTextPatcherDownloaded : kTextRegistryFailed;
        } else if (parked) {
            // An archive that could not be applied must not leave us without a patcher, nor
            // record a version that is not installed: the old executable goes back.
            Remove(files.executable);
            Rename(kParkedPatcher, files.executable);
        }
    } else if (parked) {
        Rename(kParkedPatcher, files.executable);
    }

    // runEnded is set before Tell, so the box releases the keep-awake, and the end line is logged
    // before the run quits.
    run_.log.Line("self-update: " + message);
    run_.runEnded = true;
    run_.Refresh();
    run_.Tell(message);
    run_.LogRunEnd();
    run_.window.QuitRun();
}

}  // namespace svt
