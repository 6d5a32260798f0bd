#include "workflow/patch_run.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>

#include "download/download_manager.h"
#include "download/transfer_notify.h"
#include "framework/text.h"
#include "launch/message_table.h"
#include "version/version_manager.h"
#include "workflow/answering_fetch.h"
#include "workflow/extract_pass.h"
#include "workflow/kept_archive_check.h"
#include "workflow/kept_archives.h"
#include "workflow/local_files.h"
#include "workflow/stage_cleanup.h"

namespace svt {

namespace {

constexpr char kUpdateIni[] = "Update.ini";

std::optional<std::uint64_t> FileSizeOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

}  // namespace

PatchRun::PatchRun(PatchWindow& window, const TicketParams& ticket, std::string patchHost,
                   PatchRunSetup setup)
    : patchHost_(std::move(patchHost)),
      server_(ServerAddress::Parse(patchHost_)),
      run_(window, ticket, std::move(setup)),
      transfers_(run_),
      signed_(run_, transfers_),
      fileCheck_(run_, transfers_, signed_),
      selfUpdate_(run_, signed_),
      launcher_(run_) {}

PatchRun::~PatchRun() = default;

// --- Preparation -----------------------------------------------------------------------------

void PatchRun::BeginPatchRun() {
    run_.versions = std::make_unique<VersionManager>(run_.setup.registryPath);
    const bool installed = run_.versions->ReadGameFolder();
    run_.downloads = std::make_unique<DownloadManager>();
    run_.downloads->stallLimitMs = run_.setup.stallLimitMs;
    run_.downloads->retryPauseMs = run_.setup.retryPauseMs;
    run_.gameArguments = BuildGameArguments(run_.ticket);
    // Without a usable address the manager has no job, and the connection fails.
    if (server_) {
        run_.window.ShowNoticePage(*server_);
        run_.downloads->SetUpStartState(run_.window.Handle(), *server_);
    }
    for (int i = 0; i < kMessageCount; ++i) run_.messages[i] = std::string(Message(i));
    run_.versions->gameExeName = kGameExeName;
    if (!installed) {
        // Loading the state would already write defaults; the connect step tells the player.
        run_.log.Line("run start: PATH names no existing game folder");
        return;
    }
    run_.versions->LoadRegistryState();
    run_.autoStart = run_.versions->NormalizeAutoStart();
    run_.window.SetAutoStartSwitch(run_.autoStart != 0);
    const VersionManager& versions = *run_.versions;
    run_.log.Line("run start: game folder \"" + versions.gameFolder + "\", version " +
                  std::to_string(versions.clientVersion) + ", patcher " +
                  std::to_string(versions.patcherVersion) + ", auto-start " +
                  std::to_string(run_.autoStart) + ", server " +
                  (server_ ? server_->Text() : "malformed: \"" + patchHost_ + "\""));
}

std::string PatchRun::GameFolder() const {
    return Installed() ? run_.versions->gameFolder : std::string();
}

bool PatchRun::Installed() const { return run_.versions && run_.versions->GameFolderUsable(); }

void PatchRun::Start() {
    const std::string& folder = run_.versions->gameFolder;
    if (!folder.empty()) {
        SetCurrentDirectoryW(Widen(folder).c_str());
        // A patcher killed while writing left its stage files. Swept beside the run: the sweep
        // leaves the stages of this process alone.
        if (Installed())
            stageCleanup_ =
                std::make_unique<StageCleanup>(Widen(folder), run_.setup.registryPath, run_.log);
    }
    run_.Refresh();
    PostMessageW(run_.window.Handle(), WM_PATCH_CONNECT, 0, 0);
}

// --- Connect and manifest --------------------------------------------------------------------

void PatchRun::OnConnect() {
    if (run_.HoldWhileFetching(WM_PATCH_CONNECT, 0, 0)) return;
    // Without a game folder every file of the run would land somewhere it does not belong.
    if (!Installed()) {
        run_.FailRunWith(kTextTooOld);
        return;
    }
    DownloadManager& downloads = *run_.downloads;
    run_.display.RunStart();
    if (downloads.currentJob &&
        (downloads.transport != Transport::Ftp || downloads.SwitchProtocol())) {
        run_.Refresh();
        PostMessageW(run_.window.Handle(), WM_PATCH_STEP, STEP_MANIFEST, 0);
        return;
    }
    run_.FailRun(kMsgConnectFailed);
}

void PatchRun::OnStep(WPARAM step) {
    if (step == STEP_RESUME) {
        ResumeAfterModal();
        return;
    }
    if (run_.runEnded || run_.closed || run_.HoldWhileFetching(WM_PATCH_STEP, step, 0)) return;
    if (step == STEP_MANIFEST) ManifestStep();
    if (step == STEP_DOWNLOAD) DownloadStep();
    if (step == STEP_KEPT_CHECKED) KeptArchivesChecked();
    if (step == STEP_USER_CHECK) {
        // Posted when the run came to rest; anything that began since makes it wait again.
        if (Busy())
            run_.userCheckWaiting = true;
        else
            RunUserCheck();
    }
    ActOnWaitingWork();
}

// The last box or dialog of the window closed. A close that came meanwhile takes effect, and a
// completion that waited goes on, unless the player's answer ended the run.
void PatchRun::ResumeAfterModal() {
    if (run_.modalDepth > 0 || run_.closed) return;
    if (closeAfterModal_) {
        closeAfterModal_ = false;
        PostMessageW(run_.window.Handle(), WM_CLOSE, 0, 0);
    }
    if (completionWaiting_ && !run_.runEnded) {
        completionWaiting_ = false;
        PatchCompletion();
    }
    ActOnWaitingWork();
}

void PatchRun::ModalOpened() { run_.BeginModal(); }

void PatchRun::ModalClosed() { run_.EndModal(); }

void PatchRun::ManifestStep() {
    if (!signed_.AcceptCatalogue()) {
        if (!run_.runEnded) run_.FailRun(kMsgDownloadFailed);
        return;
    }
    VersionManager& versions = *run_.versions;
    DownloadManager& downloads = *run_.downloads;
    const std::string localPath = versions.gameFolder + kUpdateIni;
    run_.display.texts.status = kUpdateIni;
    run_.Refresh();
    const FetchEnd fetched = FetchWhileAnswering(run_, kUpdateIni, localPath);
    if (fetched == FetchEnd::kStopped) return;
    if (fetched == FetchEnd::kFailed) {
        run_.log.Line("fetch of Update.ini failed: " + FetchFailureCause(run_));
        if (downloads.transport == Transport::Ftp) {
            if (downloads.SwitchProtocol())
                PostMessageW(run_.window.Handle(), WM_PATCH_STEP, STEP_MANIFEST, 0);
            else
                run_.FailRun(kMsgDownloadFailed);
            return;
        }
        // A bounded retry: an unreachable server must not keep the window from its messages.
        if (++manifestFailures_ >= kManifestAttempts) {
            run_.FailRun(kMsgDownloadFailed);
            return;
        }
        ManifestStep();
        return;
    }
    manifestFailures_ = 0;
    if (!signed_.KeepFetchedFile(kUpdateIni, localPath)) return;

    versions.ReadManifest();
    if (versions.manifestOversized)
        run_.log.Line("Update.ini is larger than any manifest: not read");
    DeleteFileW(Widen(localPath).c_str());
    LogPlan();
    SweepUnplanned();

    switch (versions.planState) {
        case PLAN_LATEST:
            if (run_.PatcherIsCurrent()) {
                run_.gameReady = true;
                run_.display.texts.status = kTextDownloadComplete;
                run_.display.ClearCounterAndTime();
                RunFileCheck();
                if (!fileCheck_.active()) OfferStart();
            }
            break;
        case PLAN_INVALID:
            if (versions.clientAheadOfServer) {
                // An outdated patcher is replaced first; the new one checks the client.
                if (run_.PatcherIsCurrent()) CheckClientAhead();
                break;
            }
            EndWithoutPatch(kTextInvalidPlan);
            return;
        case PLAN_TOO_OLD:
            EndWithoutPatch(kTextTooOld);
            return;
        case PLAN_PATCH:
            patching_ = true;
            PostMessageW(run_.window.Handle(), WM_PATCH_STEP, STEP_DOWNLOAD, 0);
            break;
        default:
            break;
    }

    selfUpdate_.RemoveLeftovers();
    if (!run_.PatcherIsCurrent()) selfUpdate_.UpdatePatcher();
}

void PatchRun::LogPlan() {
    const VersionManager& versions = *run_.versions;
    std::string line = "plan: state " + std::to_string(versions.planState) + ", server " +
                       std::to_string(versions.serverVersion) + ", patcher " +
                       std::to_string(versions.manifestPatcherVersion) + ", archives";
    for (const UpdateFileInfo& item : versions.patchPlan) line += " " + item.name;
    if (versions.patchPlan.empty()) line += " none";
    run_.log.Line(line);
}

// Only a patching plan uses kept archives: a current client, a server without a sound version and
// a client too old for patching need none of them.
void PatchRun::SweepUnplanned() {
    const VersionManager& versions = *run_.versions;
    std::set<std::string> planned;
    if (versions.planState == PLAN_PATCH)
        for (const UpdateFileInfo& item : versions.patchPlan) planned.insert(item.name);
    const std::size_t removed = SweepUnplannedFiles(Widen(versions.gameFolder), planned);
    if (removed > 0)
        run_.log.Line("removed " + std::to_string(removed) + " kept files no plan uses");
}

// The player learns why there is nothing to play; the leftovers and an outdated patcher are
// still dealt with, as after any manifest.
void PatchRun::EndWithoutPatch(const char* message) {
    run_.runEnded = true;
    run_.Tell(message);
    selfUpdate_.RemoveLeftovers();
    if (run_.PatcherIsCurrent())
        run_.CloseWithoutLaunch();
    else
        selfUpdate_.UpdatePatcher();
}

void PatchRun::CheckClientAhead() {
    const VersionManager& versions = *run_.versions;
    run_.log.Line("client " + std::to_string(versions.clientVersion) +
                  " is ahead of the server's " + std::to_string(versions.serverVersion) +
                  ": checking the files");
    run_.Tell(kTextClientAhead);
    aheadCheck_ = true;
    fileCheck_.CompareContents();
    RunFileCheck();
    if (!fileCheck_.active()) ClientAheadCheckEnded();
}

// The check found nothing (more) to repair. Without the list nothing was compared, so the
// recorded version stays and the next start checks again.
void PatchRun::ClientAheadCheckEnded() {
    aheadCheck_ = false;
    if (!fileCheck_.listRead()) {
        run_.FailRunWith(kTextCheckImpossible);
        return;
    }
    RecordServerVersion();
    OfferStart();
}

// A ready client: auto-start closes into the game, otherwise the player may start it.
void PatchRun::OfferStart() {
    run_.Refresh();
    if (run_.autoStart != 0) {
        run_.RequestClose();
        return;
    }
    run_.window.EnableButton(kIdStart, true);
    run_.window.EnableButton(kIdFileCheck, true);
    run_.window.EnableButton(kIdSettings, true);
}

void PatchRun::RecordServerVersion() {
    VersionManager& versions = *run_.versions;
    versions.clientVersion = versions.serverVersion;
    if (run_.PatcherIsCurrent()) versions.StoreVersion();
    versions.WriteVersionFile();
    run_.log.Line("version " + std::to_string(versions.clientVersion) + " stored");
}

// --- Downloads -------------------------------------------------------------------------------

void PatchRun::DownloadStep() {
    const VersionManager& versions = *run_.versions;
    // A build without changes: the client already holds it.
    if (versions.patchPlan.empty()) {
        if (run_.PatcherIsCurrent()) PatchCompletion();
        return;
    }
    // The sizes come on a worker: the window answers (and can be closed) meanwhile.
    const std::optional<std::uint32_t> total = transfers_.QueueArchives(versions.patchPlan);
    if (!total) return;
    planArchives_ = transfers_.archives().size();
    downloadTotal_ = *total;
    run_.display.DownloadStart(*total, transfers_.Waiting(), versions.patchCount);
    // Hashing a signed set's kept archives takes seconds: a worker does it, and the downloads
    // begin when it is done (KeptArchivesChecked).
    if (StartKeptCheck()) return;
    TakeKeptArchives({});
    BeginDownloads();
}

void PatchRun::BeginDownloads() {
    if (!transfers_.Prepare(downloadTotal_)) return;
    HandArrivedArchives();
    if (NextDownload()) return;
    if (!run_.PatcherIsCurrent()) return;
    // Every archive was kept: the applier has them all.
    downloadsDone_ = true;
    if (applied_ == handed_.size()) PatchCompletion();
}

bool PatchRun::StartKeptCheck() {
    if (!signed_.ChecksFiles()) return false;
    const VersionManager& versions = *run_.versions;
    keptChecked_.clear();
    std::vector<std::wstring> paths;
    for (const UpdateFileInfo& item : versions.patchPlan) {
        const std::wstring path = Widen(versions.gameFolder + item.localPath);
        const UpdateFileInfo* waiting = transfers_.WaitingFor(item.localPath);
        if (!waiting || FileSizeOf(path) != waiting->size) continue;
        keptChecked_.push_back(item.localPath);
        paths.push_back(path);
    }
    if (paths.empty()) return false;
    keptCheck_ = std::make_unique<KeptArchiveCheck>(std::move(paths), run_.window.Handle(),
                                                    WM_PATCH_STEP, STEP_KEPT_CHECKED);
    return true;
}

void PatchRun::KeptArchivesChecked() {
    // A message of a check that a close ended.
    if (!keptCheck_ || !keptCheck_->Ended()) return;
    std::map<std::string, std::optional<FileDigest>> digests;
    for (std::size_t i = 0; i < keptChecked_.size(); ++i)
        digests[keptChecked_[i]] = keptCheck_->digests()[i];
    keptCheck_.reset();
    TakeKeptArchives(digests);
    BeginDownloads();
}

void PatchRun::TakeKeptArchives(const std::map<std::string, std::optional<FileDigest>>& digests) {
    const VersionManager& versions = *run_.versions;
    const auto count = static_cast<std::size_t>(versions.patchCount);
    for (const UpdateFileInfo& item : versions.patchPlan) {
        const std::wstring path = Widen(versions.gameFolder + item.localPath);
        const UpdateFileInfo* waiting = transfers_.WaitingFor(item.localPath);
        const std::optional<std::uint64_t> onDisk = FileSizeOf(path);
        if (!waiting || !onDisk) continue;
        const std::uint32_t size = waiting->size;
        const auto digest = digests.find(item.localPath);
        if (*onDisk == size &&
            signed_.KeptFileIsGenuine(item.name,
                                      digest != digests.end() ? digest->second : std::nullopt)) {
            run_.log.Line("kept " + item.name + " matches: not fetched again");
            run_.display.FileKept(size, count);
            transfers_.Unqueue(item.localPath);
            arrived_.insert(item.localPath);
            continue;
        }
        run_.log.Line("kept " + item.name + " does not match: deleted, fetched again");
        DeleteFileW(path.c_str());
    }
}

bool PatchRun::NextDownload() {
    const auto count = static_cast<std::size_t>(run_.versions->patchCount);
    switch (transfers_.StartNext(false, count)) {
        case TransferQueue::Next::kStarted:
            return true;
        case TransferQueue::Next::kNoneLeft:
            return false;
        case TransferQueue::Next::kFailed:
            break;
    }
    run_.runEnded = true;
    run_.CloseWithoutLaunch();
    return true;
}

void PatchRun::OnTransferNotify(WPARAM code, LPARAM value) {
    HandleTransferNotice(code, value);
    ActOnWaitingWork();
}

void PatchRun::HandleTransferNotice(WPARAM code, LPARAM value) {
    if (run_.runEnded || run_.closed) return;
    ProgressDisplay& display = run_.display;
    switch (code) {
        case TRANSFER_RETRY:
            ShowRetry(value);
            break;
        case TRANSFER_RESUMED:
            ShowResumed(value);
            break;
        case TRANSFER_PROGRESS:
            if (reconnecting_) {
                reconnecting_ = false;
                display.texts.status = statusBeforeRetry_;
            }
            display.Progress(static_cast<std::uint32_t>(value), GetTickCount());
            // An archive being applied holds the window; the download shows again after it.
            if (showingArchive_ != 0) break;
            run_.Refresh();
            run_.window.ShowBar(kIdFileBar, display.fileBar);
            run_.window.ShowBar(kIdOverallBar, display.overallBar);
            break;
        case TRANSFER_CANCELLED:
            run_.log.Line("transfer cancelled");
            run_.runEnded = true;
            run_.RequestClose();
            break;
        case TRANSFER_FILE_ERROR:
        case TRANSFER_FAILED:
            // The file did not arrive: recording the new version now would be a lie.
            run_.log.Line(code == TRANSFER_FAILED
                              ? "transfer failed: " + run_.downloads->LastFailure().Describe()
                              : "transfer could not write its file");
            run_.FailRun(kMsgDownloadFailed);
            break;
        case TRANSFER_NOT_STARTED:
            // The worker could not request the file (the server lacks it or cannot be reached).
            if (const UpdateFileInfo* missing = transfers_.current())
                run_.log.Line("download of " + missing->name +
                              " could not start: " + run_.downloads->LastFailure().Describe());
            if (fileCheck_.active())
                fileCheck_.RepairNotStarted();
            else
                run_.FailRun(kMsgDownloadFailed);
            break;
        case TRANSFER_DONE:
            run_.log.Line("transfer done: " + std::to_string(value) + " bytes");
            reconnecting_ = false;
            if (const UpdateFileInfo* done = transfers_.current();
                done && !AcceptArrivedFile(*done))
                break;
            if (fileCheck_.active()) {
                if (fileCheck_.NextRepair()) break;
                if (aheadCheck_) {
                    aheadCheck_ = false;
                    RecordServerVersion();
                }
                fileCheck_.RepairCompletion();
                break;
            }
            if (const UpdateFileInfo* done = transfers_.current();
                done && transfers_.IsQueuedArchive(done->localPath)) {
                arrived_.insert(done->localPath);
                HandArrivedArchives();
            }
            if (NextDownload()) break;
            downloadsDone_ = true;
            if (applied_ == handed_.size()) PatchCompletion();
            break;
        default:
            break;
    }
}

// --- Applying and completion -----------------------------------------------------------------

void PatchRun::ShowRetry(LPARAM attempt) {
    ProgressDisplay& display = run_.display;
    if (!reconnecting_) statusBeforeRetry_ = display.texts.status;
    reconnecting_ = true;
    char text[160];
    std::snprintf(text, sizeof text, kTextReconnectingFormat, static_cast<int>(attempt),
                  run_.downloads->extraAttempts + 1);
    display.texts.status = text;
    const UpdateFileInfo* current = transfers_.current();
    run_.log.Line("transfer of " + (current ? current->name : std::string("a file")) +
                  " lost its connection: attempt " + std::to_string(attempt) + " of " +
                  std::to_string(run_.downloads->extraAttempts + 1));
    // The bars keep their place; an archive being applied holds the window meanwhile.
    if (showingArchive_ == 0) run_.Refresh();
}

void PatchRun::ShowResumed(LPARAM bytes) {
    ProgressDisplay& display = run_.display;
    display.CountKept(static_cast<std::uint32_t>(bytes));
    const UpdateFileInfo* current = transfers_.current();
    run_.log.Line("transfer of " + (current ? current->name : std::string("a file")) +
                  " resumed: " + std::to_string(bytes) + " bytes kept");
    if (showingArchive_ != 0) return;
    run_.Refresh();
    run_.window.ShowBar(kIdFileBar, display.fileBar);
    run_.window.ShowBar(kIdOverallBar, display.overallBar);
}

bool PatchRun::AcceptArrivedFile(const UpdateFileInfo& done) {
    const bool archive = !fileCheck_.active() && transfers_.IsQueuedArchive(done.localPath);
    if (!archive || !signed_.ChecksFiles())
        return signed_.KeepFetchedFile(done.name, done.localPath);
    if (signed_.FetchedFileIsGenuine(done.name, done.localPath)) return true;
    // Refused and deleted. The transfer is done, so nothing of it is kept: once more from zero.
    if (refetched_.insert(done.localPath).second) {
        run_.log.Line(done.name + " is fetched once more, whole");
        run_.display.FileAgain();
        transfers_.FetchAgain();
        NextDownload();
        return false;
    }
    transfers_.ForgetQueuedArchives();
    run_.FailRun(kMsgDownloadFailed);
    return false;
}

void PatchRun::HandArrivedArchives() {
    std::deque<std::string>& queued = transfers_.archives();
    while (!queued.empty() && arrived_.count(queued.front()) > 0) {
        if (!applier_) {
            const std::wstring folder = PassFolder();
            // Without it every name would land on the root of the drive; the completion's pass
            // then deals with the archives as it always did.
            if (folder.empty() || !Installed()) return;
            applier_ = std::make_unique<ArchiveApplier>(run_.window.Handle(), folder);
        }
        handed_.push_back(queued.front());
        queued.pop_front();
        applier_->Hand(handed_.back());
    }
}

void PatchRun::RecordStep(const std::string& archive) {
    if (!run_.versions || !run_.PatcherIsCurrent()) return;
    VersionManager& versions = *run_.versions;
    const std::vector<UpdateFileInfo>& plan = versions.patchPlan;
    const auto step =
        std::find_if(plan.begin(), plan.end(),
                     [&archive](const UpdateFileInfo& item) { return item.localPath == archive; });
    // The last one brings the plan's target, which the completion records.
    if (step == plan.end() || std::next(step) == plan.end()) return;
    versions.StoreVersion(step->stepVersion);
    versions.WriteVersionFile(step->stepVersion);
    run_.log.Line("version " + std::to_string(step->stepVersion) + " stored (" + archive +
                  " applied)");
    // Spent now that its step is recorded. (The last one goes when the target is recorded.)
    DeleteFileW(Widen(versions.gameFolder + archive).c_str());
}

void PatchRun::OnApplyNotify(WPARAM code, LPARAM value) {
    if (!applier_) return;
    switch (code) {
        case APPLY_BEGIN:
            if (!run_.runEnded && !run_.closed) ShowArchiveBegins(static_cast<std::size_t>(value));
            break;
        case APPLY_PROGRESS:
            ShowApplyProgress();
            break;
        case APPLY_DONE:
            if (const std::optional<ArchiveOutcome> outcome = applier_->TakeOutcome())
                ArchiveApplied(*outcome);
            // A close or cancel that came meanwhile waited for the applier to come to rest. (A
            // message box above may have let the closing sequence run, which ends the applier.)
            if (applier_ && !applier_->Busy()) RunDeferredClose();
            break;
        default:
            break;
    }
    ActOnWaitingWork();
}

void PatchRun::ShowArchiveBegins(std::size_t number) {
    if (number == 0 || number > handed_.size()) return;
    if (number == 1) applyDisplay_.ApplyStart(planArchives_);
    applyDisplay_.ApplyNextArchive();
    applyDisplay_.texts.status = ExtractionStatusLine(handed_[number - 1]);
    showingArchive_ = number;
    lastEntryCount_ = 0;
    ShowApplying(applyDisplay_);
}

void PatchRun::ShowApplyProgress() {
    const ApplyProgress latest = applier_->Progress();
    if (run_.runEnded || run_.closed || latest.number != showingArchive_) return;
    lastEntryCount_ = latest.progress.entryCount;
    if (applyDisplay_.ApplyProgress(latest.progress.entriesDone, latest.progress.entryCount))
        ShowApplying(applyDisplay_);
}

void PatchRun::ArchiveApplied(const ArchiveOutcome& outcome) {
    for (const std::string& line : OutcomeLogLines(outcome)) run_.log.Line(line);
    // Whatever happens next, the folder holds this step's build.
    if (outcome.complete) RecordStep(outcome.name);
    // Stopped for a close or after a failure: the run ends elsewhere.
    if (run_.runEnded || run_.closed || !applier_ || applier_->StopRequested()) return;
    if (!outcome.complete) {
        // The archive arrived whole (a failed transfer ends the run earlier), so it is the
        // archive that is at fault, unless another program keeps one of its files: the player
        // closes that one, and the next start patches again.
        if (outcome.held)
            ApplyFailedWith(HeldFileText(outcome));
        else
            ApplyFailed(outcome.outOfSpace ? kMsgDiskFull : kMsgArchiveOpenFailed);
        return;
    }
    ++applied_;
    // The last progress may have been read after the applier had moved on: the bars end full.
    if (showingArchive_ != 0 && applyDisplay_.ApplyProgress(lastEntryCount_, lastEntryCount_))
        ShowApplying(applyDisplay_);
    if (downloadsDone_) {
        if (applied_ == handed_.size()) PatchCompletion();
        return;
    }
    if (applied_ == handed_.size()) ShowDownload();
}

void PatchRun::ApplyFailed(int message) { ApplyFailedWith(run_.messages[message]); }

void PatchRun::ApplyFailedWith(const std::string& text) {
    applier_->Stop();
    CancelPatchDownloads();
    // The failed archive went if it was damaged; the later ones that arrived stay.
    transfers_.ForgetQueuedArchives();
    run_.FailRunWith(text);
}

void PatchRun::ShowDownload() {
    showingArchive_ = 0;
    run_.Refresh();
    run_.window.ShowBar(kIdFileBar, run_.display.fileBar);
    run_.window.ShowBar(kIdOverallBar, run_.display.overallBar);
}

void PatchRun::CancelPatchDownloads() {
    CDownload* job = run_.downloads ? run_.downloads->currentJob.get() : nullptr;
    if (!job || !run_.versions) return;
    for (const UpdateFileInfo& item : run_.versions->patchPlan) job->Cancel(item.name);
}

bool PatchRun::Applying() const { return run_.extracting || (applier_ && applier_->Busy()); }

PatchRun::Applied PatchRun::ExtractPendingArchives(bool applyQueued) {
    // The current directory is not a game folder: not even its thumbnail caches are ours.
    if (!Installed()) return Applied::kAll;
    std::vector<std::string> planArchives;
    bool patching = false;
    if (run_.versions && applyQueued) {
        patching = run_.versions->planState == PLAN_PATCH;
        for (const UpdateFileInfo& item : run_.versions->patchPlan)
            planArchives.push_back(item.name);
    }
    ProgressDisplay& display = run_.display;
    if (patching && !transfers_.archives().empty()) {
        display.ApplyStart(transfers_.archives().size());
        ShowApplying();
    }
    ExtractionHooks hooks;
    hooks.setStatus = [this, &display](const std::string& status) {
        display.ApplyNextArchive();
        display.texts.status = status;
        ShowApplying();
    };
    hooks.showProgress = [this, &display](const ExtractProgress& progress) {
        if (display.ApplyProgress(progress.entriesDone, progress.entryCount)) ShowApplying();
    };
    hooks.refreshDisplay = [this] { run_.Refresh(); };
    hooks.deliverPendingMessages = [this] { run_.window.DeliverPendingMessages(); };

    run_.extracting = true;
    const std::vector<ArchiveOutcome> outcomes =
        svt::ExtractPendingArchives(transfers_.archives(), patching, planArchives, hooks);
    run_.extracting = false;
    RunDeferredClose();
    Applied applied = Applied::kAll;
    for (const ArchiveOutcome& outcome : outcomes) {
        for (const std::string& line : OutcomeLogLines(outcome)) run_.log.Line(line);
        if (outcome.outOfSpace) {
            applied = Applied::kOutOfSpace;
        } else if (outcome.held && applied == Applied::kAll) {
            applied = Applied::kHeld;
            heldText_ = HeldFileText(outcome);
        } else if (!outcome.complete && applied == Applied::kAll) {
            applied = Applied::kIncomplete;
        }
    }
    return applied;
}

void PatchRun::ShowApplying() { ShowApplying(run_.display); }

void PatchRun::ShowApplying(const ProgressDisplay& display) {
    run_.window.ShowTexts(display.texts);
    run_.window.ShowBar(kIdFileBar, display.fileBar);
    run_.window.ShowBar(kIdOverallBar, display.overallBar);
}

// A close or cancel that arrived while files were being written takes effect now.
void PatchRun::RunDeferredClose() {
    if (run_.cancelDeferred) {
        run_.cancelDeferred = false;
        run_.closeDeferred = false;
        CancelAndClose();
    } else if (run_.closeDeferred) {
        run_.closeDeferred = false;
        PostMessageW(run_.window.Handle(), WM_CLOSE, 0, 0);
    }
}

void PatchRun::PatchCompletion() {
    // Under the close question the player is deciding whether to quit, and the settings dialog
    // may still write Config.ini: the completion goes on once the last box has closed.
    if (run_.modalDepth > 0) {
        completionWaiting_ = true;
        return;
    }
    const Applied applied = ExtractPendingArchives();
    const bool cancelled = run_.runEnded;
    if (applied != Applied::kAll) {
        // The version stays as it was, so the next start patches again. The archive arrived
        // whole (a failed transfer ends the run earlier), so it is the archive that is at fault.
        if (cancelled) return;
        if (applied == Applied::kHeld)
            run_.FailRunWith(heldText_);
        else
            run_.FailRun(applied == Applied::kOutOfSpace ? kMsgDiskFull : kMsgArchiveOpenFailed);
        return;
    }
    StorePatchedVersion();
    // A "Yes" to the close question during the extraction: closing, without the game.
    if (cancelled) return;
    RunFileCheck();
    if (fileCheck_.active()) return;

    run_.gameReady = true;
    if (run_.autoStart != 0) {
        run_.RequestClose();
    } else {
        run_.window.EnableButton(kIdStart, true);
        run_.window.EnableButton(kIdFileCheck, true);
        RunFileCheck();
    }
    run_.display.texts.status = kTextDownloadComplete;
    run_.display.ClearCounterAndTime();
    run_.Refresh();
}

// Every archive is in place, so the folder holds the new version whatever comes next.
void PatchRun::StorePatchedVersion() {
    if (run_.PatcherIsCurrent()) run_.versions->StoreVersion();
    run_.versions->WriteVersionFile();
    run_.log.Line("version " + std::to_string(run_.versions->clientVersion) + " stored");
    // Every archive of the plan is spent now.
    for (const UpdateFileInfo& item : run_.versions->patchPlan)
        DeleteFileW(Widen(run_.versions->gameFolder + item.localPath).c_str());
    patching_ = false;
}

void PatchRun::RunFileCheck() {
    launcher_.CreateDesktopShortcut();
    fileCheck_.RunFileCheck();
}

void PatchRun::UpdateKeepAwake() {
    // A completion waiting for a box has nothing under way.
    const bool working =
        (patching_ && !completionWaiting_) || Applying() || fileCheck_.active() || aheadCheck_;
    run_.keepAwake.Want(working && !run_.runEnded && !run_.closed);
}

bool PatchRun::Busy() const {
    return run_.modalDepth > 0 || run_.fetch || run_.extracting || patching_ || aheadCheck_ ||
           completionWaiting_ || fileCheck_.active() || (applier_ && applier_->Busy());
}

bool PatchRun::AtRest() const {
    return run_.gameReady && !run_.runEnded && !run_.closed && !Busy();
}

void PatchRun::ActOnWaitingWork() {
    UpdateKeepAwake();
    if (run_.runEnded || run_.closed || Busy()) return;
    if (run_.userCheckWaiting) {
        run_.userCheckWaiting = false;
        PostMessageW(run_.window.Handle(), WM_PATCH_STEP, STEP_USER_CHECK, 0);
        return;
    }
    if (!run_.gameExecutableWaiting || !AtRest()) return;
    run_.gameExecutableWaiting = false;
    PostMessageW(run_.window.Handle(), WM_GAME_EXECUTABLE, 0, 0);
}

// Another program asks for the game's executable. Acted on only when the run is ready: in the
// middle of a patch it would make a half-patched client ready, and after a failure it would
// start the game all the same.
void PatchRun::OnGameExecutable() {
    if (run_.closed || !Installed()) return;
    if (run_.runEnded) {
        run_.gameExecutableWaiting = false;
        run_.log.Line("game executable requested after the run was given up: ignored");
        return;
    }
    if (!AtRest()) {
        if (!run_.gameExecutableWaiting)
            run_.log.Line("game executable requested while the run is busy: waits");
        run_.gameExecutableWaiting = true;
        return;
    }
    run_.log.Line("game executable requested: fetching it");
    if (!signed_.FetchGameExecutable()) return;
    run_.gameReady = true;
    DisplayTexts& texts = run_.display.texts;
    texts.status.clear();
    texts.timeLabel.clear();
    texts.timeText.clear();
    run_.Refresh();
    if (run_.autoStart != 0) {
        run_.RequestClose();
        return;
    }
    run_.window.EnableButton(kIdStart, true);
    run_.window.EnableButton(kIdFileCheck, true);
    RunFileCheck();
    // Another request may have arrived while this one's fetch or check was waited for.
    ActOnWaitingWork();
}

// --- Closing ---------------------------------------------------------------------------------

void PatchRun::ConfirmClose() {
    if (run_.Ask(run_.messages[kMsgConfirmCancel], MB_YESNO) != IDYES) return;
    if (applier_ && applier_->Busy()) {
        // The applier stops at its next entry boundary; the rest of the cancel waits for that,
        // and nothing that arrives meanwhile moves the run on.
        applier_->Stop();
        CancelPatchDownloads();
        run_.runEnded = true;
        run_.cancelDeferred = true;
        return;
    }
    if (run_.extracting) {
        run_.cancelDeferred = true;
        return;
    }
    // A fetch the window waits for ends now; its step stops when the wait returns.
    run_.CancelFetch();
    CancelAndClose();
}

void PatchRun::CancelAndClose() {
    // Every archive was applied while the question was open: the folder holds the new build,
    // so it is recorded; only the game and the check are given up.
    if (completionWaiting_ && !run_.runEnded && transfers_.archives().empty()) {
        completionWaiting_ = false;
        StorePatchedVersion();
    }
    CDownload* job = run_.downloads ? run_.downloads->currentJob.get() : nullptr;
    if (job) job->StopAll();
    // What arrived and was not applied stays for the next run, and so do the partial transfers
    // (the transport keeps them); applied and damaged archives are gone already.
    transfers_.ForgetQueuedArchives();
    if (job && run_.versions)
        for (const UpdateFileInfo& item : run_.versions->patchPlan) job->Cancel(item.name);
    run_.runEnded = true;
    run_.gameReady = false;
    run_.RequestClose();
}

bool PatchRun::OnClose() {
    if (!run_.closeAllowed || run_.closed) return false;
    // The game never starts, nor the run's objects go, under an open box or dialog: the player's
    // answer may still cancel, and the settings dialog may still write Config.ini.
    if (run_.modalDepth > 0) {
        closeAfterModal_ = true;
        return false;
    }
    // The step under way still holds the run's objects: the close waits for its end, and a
    // fetch it waits for ends at once.
    if (applier_ && applier_->Busy()) applier_->Stop();
    if (Applying() || run_.CancelFetch()) {
        run_.closeDeferred = true;
        return false;
    }
    ClosingSequence();
    return true;
}

void PatchRun::ClosingSequence() {
    run_.log.Line(run_.gameReady ? "closing with the game" : "closing without the game");
    run_.closed = true;
    run_.keepAwake.Release();
    // The kept archives stay as they are for the next run, which checks them again.
    if (keptCheck_) {
        run_.log.Line("check of the kept archives stopped by a close");
        keptCheck_.reset();
    }
    transfers_.Clear();
    // At rest by now (the close waited for it): its worker ends at once.
    applier_.reset();
    run_.Refresh();
    // The archives not applied by now stay for the next run, which records each step it applies;
    // the pass only sweeps the thumbnail caches.
    transfers_.ForgetQueuedArchives();
    ExtractPendingArchives(false);
    launcher_.LaunchGame();
    run_.versions.reset();
    run_.downloads.reset();
    fileCheck_.ClearRepairList();
    run_.LogRunEnd();
    run_.window.FinishClose();
}

// --- Commands --------------------------------------------------------------------------------

void PatchRun::OnStartCommand() {
    if (!run_.versions || !run_.versions->registryUsable) return;
    if (run_.gameReady)
        run_.autoStart = 1;
    else
        run_.Tell(run_.messages[kMsgStartFailed]);
    run_.RequestClose();
}

void PatchRun::OnAutoStartCommand() {
    const std::uint32_t value = run_.autoStart == 0 ? 1 : 0;
    run_.autoStart = value;
    run_.window.SetAutoStartSwitch(value != 0);
    if (Installed()) run_.versions->StoreAutoStart(value);
}

void PatchRun::OnFileCheckCommand() {
    if (run_.runEnded || run_.closed || !Installed()) return;
    // A check mid-patch would compare against files about to change, could make a half-patched
    // client ready, and would store the version before the archives are applied: the press is
    // remembered and the check runs when the run comes to rest.
    if (Busy()) {
        run_.userCheckWaiting = true;
        run_.display.texts.status = kTextCheckAfterRun;
        run_.Refresh();
        run_.log.Line("file check asked for while the run is busy: waits");
        return;
    }
    RunUserCheck();
    ActOnWaitingWork();
}

void PatchRun::RunUserCheck() {
    run_.userCheckWaiting = false;
    fileCheck_.SetUserCheck();
    if (run_.PatcherIsCurrent()) run_.versions->StoreVersion();
    run_.Refresh();
    RunFileCheck();
    // It ran in place of an auto-start's close: with nothing repaired, the game starts as the
    // close would have started it.
    if (run_.closeAfterUserCheck && !fileCheck_.active() && !run_.runEnded && !run_.closed) {
        run_.closeAfterUserCheck = false;
        if (run_.autoStart != 0 && run_.gameReady) run_.RequestClose();
    }
}

}  // namespace svt
