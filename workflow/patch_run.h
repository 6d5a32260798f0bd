// The patch run of the main window, as a sequence: connect, manifest, downloads, applying,
// completion, closing. The file check with its repair, the self-update and the game launch are
// units of their own; all of them talk to the window only through PatchWindow.
//
// Everything here runs on the window's thread. The run moves by messages the window posts to
// itself (WM_PATCH_CONNECT, WM_PATCH_STEP; the kept archives' check posts its end as a step), by
// the transfer workers' WM_TRANSFER_NOTIFY and by the archive applier's WM_APPLY_NOTIFY; the
// window forwards each of them to the matching handler below. An archive that has arrived is
// applied on the applier's thread while the next one downloads.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "launch/launch_ticket.h"
#include "signing/sha256.h"
#include "workflow/archive_applier.h"
#include "workflow/file_check.h"
#include "workflow/game_launch.h"
#include "workflow/patch_window.h"
#include "workflow/run_context.h"
#include "workflow/self_update.h"
#include "workflow/signed_fetch.h"
#include "workflow/transfer_queue.h"

namespace svt {

class KeptArchiveCheck;
class StageCleanup;

// How often the manifest is fetched in a row before the run gives up.
inline constexpr int kManifestAttempts = 3;

class PatchRun {
  public:
    // `patchHost` is the patch server's host, optionally with a port and a path; a malformed
    // one ends the run at its connection.
    PatchRun(PatchWindow& window, const TicketParams& ticket, std::string patchHost,
             PatchRunSetup setup = {});
    ~PatchRun();
    PatchRun(const PatchRun&) = delete;
    PatchRun& operator=(const PatchRun&) = delete;

    // The preparation, during the window's initialisation: version state, download manager,
    // game arguments, messages, registry state and auto-start.
    void BeginPatchRun();
    // The very end of the window's initialisation: the game folder becomes the current
    // directory, the display is shown and the run starts.
    void Start();

    // Message handlers.
    void OnConnect();
    void OnStep(WPARAM step);
    void OnTransferNotify(WPARAM code, LPARAM value);
    void OnApplyNotify(WPARAM code, LPARAM value);
    void OnGameExecutable();
    // The close message. Returns true when the window has ended.
    bool OnClose();
    // A dialog of the window (the settings) opens or closes: the run's ending waits for it.
    void ModalOpened();
    void ModalClosed();

    // Commands.
    void ConfirmClose();
    void OnStartCommand();
    void OnAutoStartCommand();
    void OnFileCheckCommand();

    // The game folder the run works in (the settings command reads Config.ini there); empty
    // before the preparation and when PATH names no usable folder.
    std::string GameFolder() const;
    // The run asks the system not to sleep (while it fetches or applies).
    bool KeepsSystemAwake() const { return run_.keepAwake.held(); }

  private:
    // PATH named an existing game folder; without one the run writes nothing and ends.
    bool Installed() const;
    void ManifestStep();
    void LogPlan();
    // Removes the kept archives and partial transfers that the plan does not use.
    void SweepUnplanned();
    void EndWithoutPatch(const char* message);
    // A client whose recorded version is above the server's: the file check decides, and once
    // every listed file is in place the server's version is recorded.
    void CheckClientAhead();
    void ClientAheadCheckEnded();
    void RecordServerVersion();
    void OfferStart();
    void DownloadStep();
    bool NextDownload();
    // The transfers begin, after the kept archives were taken.
    void BeginDownloads();
    // In a signed set, the kept archives of the stated size are hashed on a worker; true when
    // it was started (the downloads then begin when it is done).
    bool StartKeptCheck();
    void KeptArchivesChecked();
    // The plan's archives kept whole from an earlier run that still match (in a signed set,
    // their `digests` by local path) are not fetched; those that do not are deleted and fetched.
    void TakeKeptArchives(const std::map<std::string, std::optional<FileDigest>>& digests);
    void RunFileCheck();
    // A transferred file is the one expected; a patch archive of a signed set that is not is
    // fetched once more, whole, before the run fails.
    bool AcceptArrivedFile(const UpdateFileInfo& done);
    // The archives that arrived (and passed their check) go to the applier in plan order.
    void HandArrivedArchives();
    // An archive applied whole: the client holds that step's build.
    void RecordStep(const std::string& archive);
    // A transfer reconnects, or begins with bytes kept from before.
    void ShowRetry(LPARAM attempt);
    void ShowResumed(LPARAM bytes);
    // The system stays awake exactly while the run fetches or applies.
    void UpdateKeepAwake();
    void ShowArchiveBegins(std::size_t number);
    void ShowApplyProgress();
    void ArchiveApplied(const ArchiveOutcome& outcome);
    // An archive was not applied completely: the later ones are neither fetched nor applied.
    void ApplyFailed(int message);
    void ApplyFailedWith(const std::string& text);
    // An archive is being applied, on the applier or by the pass in the window's thread.
    bool Applying() const;
    // The download under way shows again once its archive's predecessor is applied.
    void ShowDownload();
    void CancelPatchDownloads();
    // kHeld: another program kept one of its files open (heldText_ says which).
    enum class Applied { kAll, kIncomplete, kOutOfSpace, kHeld };
    // Extracts the queued archives and says whether every one of them was applied completely.
    // Without `applyQueued` only the thumbnail caches go (the closing sequence).
    Applied ExtractPendingArchives(bool applyQueued = true);
    // Pushes the applying texts and bars to the window.
    void ShowApplying();
    void ShowApplying(const ProgressDisplay& display);
    void RunDeferredClose();
    void PatchCompletion();
    void StorePatchedVersion();
    void HandleTransferNotice(WPARAM code, LPARAM value);
    void ResumeAfterModal();
    // Something is under way (a fetch, the patch, applying, a check or repair) or a box is open.
    bool Busy() const;
    // Ready for the player, with nothing under way and no box open.
    bool AtRest() const;
    // What the player or another program asked for while the run was busy (the file check, the
    // game executable) is posted once the run is no longer busy.
    void ActOnWaitingWork();
    // The player's file check, with its closing message.
    void RunUserCheck();
    void CancelAndClose();
    void ClosingSequence();

    std::string patchHost_;
    std::optional<ServerAddress> server_;
    RunContext run_;
    TransferQueue transfers_;
    SignedFetch signed_;
    FileCheck fileCheck_;
    SelfUpdate selfUpdate_;
    GameLauncher launcher_;

    int manifestFailures_ = 0;
    // From the plan's patching state until every archive is applied.
    bool patching_ = false;
    // From the check of a client ahead of the server until its end.
    bool aheadCheck_ = false;
    // Every archive was applied while a box was open; the completion runs after it closed.
    bool completionWaiting_ = false;
    std::string heldText_;
    // A close arrived while a box or dialog was open; it takes effect after the last closed.
    bool closeAfterModal_ = false;

    // The applier and what it was given: the archives handed over in order, how many of them
    // were applied completely, and which one's applying the window shows (0: the download's).
    std::unique_ptr<ArchiveApplier> applier_;
    std::vector<std::string> handed_;
    std::size_t applied_ = 0;
    std::size_t showingArchive_ = 0;
    std::size_t planArchives_ = 0;
    std::uint32_t downloadTotal_ = 0;
    // The kept archives being hashed (local paths, in the order the check was given them).
    std::unique_ptr<KeptArchiveCheck> keptCheck_;
    std::vector<std::string> keptChecked_;
    std::size_t lastEntryCount_ = 0;
    bool downloadsDone_ = false;
    ProgressDisplay applyDisplay_;
    // Patch archives (local paths) that are whole on disk, this run's or kept and checked; and
    // those refused once and fetched again.
    std::set<std::string> arrived_;
    std::set<std::string> refetched_;
    // The status line a reconnect replaced, shown again once bytes flow.
    std::string statusBeforeRetry_;
    bool reconnecting_ = false;

    // Last: its thread writes to the run's log, and ends first.
    std::unique_ptr<StageCleanup> stageCleanup_;
};

}  // namespace svt
