#include "workflow/patch_run.h"

#include "archive/extract_pass.h"
#include "download/download_manager.h"
#include "download/transfer_notify.h"
#include "framework/text.h"
#include "signing/catalogue.h"
#include "signing/growing_file_hash.h"
#include "version/version_manager.h"
#include "workflow/local_files.h"

namespace svt {

namespace {

constexpr char kUpdateIni[] = "Update.ini";
constexpr char kDownloadComplete[] = "다운로드 완료";
constexpr char kTooOld[] =
    "파일이 손상되었거나 너무 옛날 버전입니다.\n재설치 이후 다시 시도해주세요";

}  // namespace

PatchRun::PatchRun(PatchWindow& window, const TicketParams& ticket, std::string patchHost)
    : window_(window), ticket_(ticket), patchHost_(std::move(patchHost)) {}

PatchRun::~PatchRun() = default;

bool PatchRun::PatcherIsCurrent() const { return versions_ && versions_->PatcherIsCurrent(); }

void PatchRun::Refresh() { window_.ShowTexts(display_.texts); }

void PatchRun::Tell(const std::string& text) { window_.Ask(text, MB_OK); }

void PatchRun::RequestClose() {
    closeAllowed_ = true;
    PostMessageW(window_.Handle(), WM_CLOSE, 0, 0);
}

void PatchRun::CloseWithoutLaunch() {
    gameReady_ = false;
    RequestClose();
}

void PatchRun::FailRun(int message) {
    runEnded_ = true;
    Tell(messages_[message]);
    CloseWithoutLaunch();
}

// --- Preparation -----------------------------------------------------------------------------

void PatchRun::Begin() {
    versions_ = std::make_unique<VersionManager>();
    versions_->ReadGameFolder();
    downloads_ = std::make_unique<DownloadManager>();
    gameArguments_ = BuildGameArguments(ticket_);
    window_.ShowNoticePage();
    downloads_->SetUpStartState(window_.Handle(), patchHost_);
    for (int i = 0; i < kMessageCount; ++i) messages_[i] = std::string(Message(i));
    versions_->gameExeName = "Sorvanta.exe";
    versions_->LoadRegistryState();
    autoStart_ = versions_->NormalizeAutoStart();
    window_.SetAutoStartSwitch(autoStart_ != 0);
}

void PatchRun::Start() {
    if (!versions_->gameFolder.empty()) SetCurrentDirectoryW(Widen(versions_->gameFolder).c_str());
    Refresh();
    PostMessageW(window_.Handle(), WM_PATCH_CONNECT, 0, 0);
}

// --- Connect and manifest --------------------------------------------------------------------

void PatchRun::OnConnect() {
    display_.RunStart();
    if (downloads_->currentJob && (downloads_->mode != 1 || downloads_->SwitchProtocol())) {
        Refresh();
        PostMessageW(window_.Handle(), WM_PATCH_STEP, STEP_MANIFEST, 0);
        return;
    }
    FailRun(kMsgConnectFailed);
}

void PatchRun::OnStep(WPARAM step) {
    if (runEnded_ || closed_) return;
    if (step == STEP_MANIFEST) ManifestStep();
    if (step == STEP_DOWNLOAD) DownloadStep();
}

void PatchRun::ManifestStep() {
    if (!AcceptCatalogue()) {
        FailRun(kMsgDownloadFailed);
        return;
    }
    const std::string localPath = versions_->gameFolder + kUpdateIni;
    display_.texts.status = kUpdateIni;
    if (!downloads_->Download(kUpdateIni, localPath, false)) {
        if (downloads_->mode == 1) {
            if (downloads_->SwitchProtocol())
                PostMessageW(window_.Handle(), WM_PATCH_STEP, STEP_MANIFEST, 0);
            else
                FailRun(kMsgDownloadFailed);
            return;
        }
        // A bounded retry: an unreachable server must not keep the window from its messages.
        if (++manifestFailures_ >= kManifestAttempts) {
            FailRun(kMsgDownloadFailed);
            return;
        }
        ManifestStep();
        return;
    }
    manifestFailures_ = 0;
    if (!KeepFetchedFile(kUpdateIni, localPath)) return;

    versions_->ReadManifest();
    DeleteFileW(Widen(localPath).c_str());

    switch (versions_->planState) {
        case PLAN_LATEST:
            if (PatcherIsCurrent()) {
                gameReady_ = true;
                display_.texts.status = kDownloadComplete;
                display_.ClearCounterAndTime();
                RunFileCheck();
                if (!fileCheckMode_) {
                    Refresh();
                    if (autoStart_ != 0) {
                        RequestClose();
                    } else {
                        window_.EnableButton(kIdStart, true);
                        window_.EnableButton(kIdFileCheck, true);
                        window_.EnableButton(kIdSettings, true);
                    }
                }
            }
            break;
        case PLAN_INVALID:
            runEnded_ = true;
            CloseWithoutLaunch();
            return;
        case PLAN_TOO_OLD:
            runEnded_ = true;
            Tell(kTooOld);
            CloseWithoutLaunch();
            return;
        case PLAN_PATCH:
            PostMessageW(window_.Handle(), WM_PATCH_STEP, STEP_DOWNLOAD, 0);
            break;
        default:
            break;
    }

    RemoveSelfUpdateLeftovers();
    if (!PatcherIsCurrent()) UpdatePatcher();
}

// --- Downloads -------------------------------------------------------------------------------

void PatchRun::DownloadStep() {
    std::uint32_t total = 0;
    for (const UpdateFileInfo& item : versions_->patchPlan)
        total += QueueDownload(item.name, item.localPath);
    display_.DownloadStart(total, downloadQueue_.size(), versions_->patchCount);
    if (!PrepareTransfers(total)) return;
    if (!NextDownload() && autoStart_ != 0 && PatcherIsCurrent()) {
        gameReady_ = true;
        RequestClose();
    }
}

bool PatchRun::PrepareTransfers(std::uint32_t total) {
    window_.ShowBar(kIdFileBar, display_.fileBar);
    window_.ShowBar(kIdOverallBar, display_.overallBar);
    Refresh();
    const std::optional<std::uint64_t> free = FreeBytesOfFolder(versions_->gameFolder);
    // A volume that cannot report its free space is not held against the player.
    if (free && !HasEnoughSpace(*free, total)) {
        FailRun(kMsgDiskFull);
        return false;
    }
    display_.startTick = GetTickCount();
    return true;
}

std::uint32_t PatchRun::QueueDownload(const std::string& remote, const std::string& local) {
    if (!PatcherIsCurrent()) return 0;
    auto record = std::make_unique<UpdateFileInfo>();
    record->name = remote;
    record->localPath = local;
    const std::uint32_t size = downloads_->QueryFileSize(remote, local, record.get());
    if (size == 0) {
        Tell(messages_[kMsgDownloadFailed]);
        window_.ExitNow(1);
        return 0;
    }
    record->size = size;
    downloadQueue_.push_back(std::move(record));
    // Only patch archives are unpacked. A repaired client file that happens to be a ZIP must
    // stay as it is: unpacking it would also delete it.
    if (!fileCheckMode_ && local.find("zip") != std::string::npos)
        extractionQueue_.push_back(local);
    return size;
}

bool PatchRun::NextDownload() {
    if (current_) doneList_.push_back(std::move(current_));
    if (downloadQueue_.empty()) return false;
    current_ = std::move(downloadQueue_.front());
    downloadQueue_.pop_front();

    display_.texts.status = fileCheckMode_ ? "비정상 데이터 복구중..." : messages_[kMsgDownloading];
    Refresh();
    display_.texts.status = "[" + current_->localPath + "] 파일을 다운로드 중입니다.";
    display_.FileStart(current_->size, fileCheckMode_
                                           ? repairList_.size()
                                           : static_cast<std::size_t>(versions_->patchCount));
    window_.ShowBar(kIdFileBar, display_.fileBar);

    PrepareLocalPath(current_->localPath);
    if (!downloads_->Download(current_->name, current_->localPath, true)) {
        for (const std::string& name : repairList_) Tell(name);
        runEnded_ = true;
        CloseWithoutLaunch();
        return true;
    }
    Refresh();
    return true;
}

void PatchRun::OnTransferNotify(WPARAM code, LPARAM value) {
    if (runEnded_ || closed_) return;
    switch (code) {
        case TRANSFER_PROGRESS:
            Refresh();
            display_.Progress(static_cast<std::uint32_t>(value), GetTickCount());
            window_.ShowBar(kIdFileBar, display_.fileBar);
            window_.ShowBar(kIdOverallBar, display_.overallBar);
            HashArrivingBytes(static_cast<std::uint32_t>(value));
            break;
        case TRANSFER_CANCELLED:
            runEnded_ = true;
            RequestClose();
            break;
        case TRANSFER_FILE_ERROR:
        case TRANSFER_FAILED:
            // The file did not arrive: recording the new version now would be a lie.
            FailRun(kMsgDownloadFailed);
            break;
        case TRANSFER_DONE:
            if (current_ && !KeepFetchedFile(current_->name, current_->localPath)) break;
            if (NextDownload()) break;
            if (fileCheckMode_)
                RepairCompletion();
            else
                PatchCompletion();
            break;
        default:
            break;
    }
}

bool PatchRun::ExtractPendingArchives() {
    std::vector<std::string> planArchives;
    bool patching = false;
    if (versions_) {
        patching = versions_->planState == PLAN_PATCH;
        for (const UpdateFileInfo& item : versions_->patchPlan) planArchives.push_back(item.name);
    }
    ExtractionHooks hooks;
    hooks.setStatus = [this](const std::string& status) {
        display_.texts.status = status;
        Refresh();
    };
    hooks.refreshDisplay = [this] { Refresh(); };
    hooks.deliverPendingMessages = [this] { window_.DeliverPendingMessages(); };

    extracting_ = true;
    const std::vector<ArchiveOutcome> outcomes =
        svt::ExtractPendingArchives(extractionQueue_, patching, planArchives, hooks);
    extracting_ = false;

    if (cancelDeferred_) {
        cancelDeferred_ = false;
        CancelAndClose();
    } else if (closeDeferred_) {
        closeDeferred_ = false;
        PostMessageW(window_.Handle(), WM_CLOSE, 0, 0);
    }
    for (const ArchiveOutcome& outcome : outcomes)
        if (!outcome.complete) return false;
    return true;
}

void PatchRun::PatchCompletion() {
    if (!ExtractPendingArchives()) {
        // The version stays as it was, so the next start patches again.
        FailRun(kMsgDownloadFailed);
        return;
    }
    if (PatcherIsCurrent()) versions_->StoreVersion();
    versions_->WriteVersionFile();
    RunFileCheck();
    if (fileCheckMode_) return;

    gameReady_ = true;
    if (autoStart_ != 0) {
        RequestClose();
    } else {
        window_.EnableButton(kIdStart, true);
        window_.EnableButton(kIdFileCheck, true);
        RunFileCheck();
    }
    display_.texts.status = kDownloadComplete;
    display_.ClearCounterAndTime();
    Refresh();
}

// --- Closing ---------------------------------------------------------------------------------

void PatchRun::ConfirmClose() {
    if (window_.Ask(messages_[kMsgConfirmCancel], MB_YESNO) != IDYES) return;
    if (extracting_) {
        cancelDeferred_ = true;
        return;
    }
    CancelAndClose();
}

void PatchRun::CancelAndClose() {
    CDownload* job = downloads_ ? downloads_->currentJob.get() : nullptr;
    if (job) job->StopAll();
    DeleteQueuedArchives();
    if (versions_) {
        const std::string folder = CurrentDirectory();
        for (const UpdateFileInfo& item : versions_->patchPlan) {
            if (job) job->Cancel(item.name);
            DeleteFileW(Widen(folder + "\\" + item.name).c_str());
        }
    }
    runEnded_ = true;
    gameReady_ = false;
    RequestClose();
}

// Downloaded archives that were never extracted.
void PatchRun::DeleteQueuedArchives() {
    for (const std::string& name : extractionQueue_) DeleteFileW(Widen(name).c_str());
    extractionQueue_.clear();
}

bool PatchRun::OnClose() {
    if (!closeAllowed_ || closed_) return false;
    if (extracting_) {
        closeDeferred_ = true;
        return false;
    }
    ClosingSequence();
    return true;
}

void PatchRun::ClosingSequence() {
    closed_ = true;
    current_.reset();
    downloadQueue_.clear();
    doneList_.clear();
    Refresh();
    ExtractPendingArchives();
    LaunchGame();
    DeleteQueuedArchives();
    if (versions_) {
        const std::string folder = CurrentDirectory();
        for (const UpdateFileInfo& item : versions_->patchPlan)
            DeleteFileW(Widen(folder + "\\" + item.name).c_str());
        versions_.reset();
    }
    downloads_.reset();
    ClearRepairList();
    window_.FinishClose();
}

// --- Commands --------------------------------------------------------------------------------

void PatchRun::OnStartCommand() {
    if (!versions_ || !versions_->registryUsable) return;
    if (gameReady_)
        autoStart_ = 1;
    else
        Tell(messages_[kMsgStartFailed]);
    RequestClose();
}

void PatchRun::OnAutoStartCommand() {
    const std::uint32_t value = autoStart_ == 0 ? 1 : 0;
    autoStart_ = value;
    window_.SetAutoStartSwitch(value != 0);
    if (versions_) versions_->StoreAutoStart(value);
}

void PatchRun::OnFileCheckCommand() {
    userCheck_ = true;
    if (PatcherIsCurrent()) versions_->StoreVersion();
    Refresh();
    RunFileCheck();
}

}  // namespace svt
