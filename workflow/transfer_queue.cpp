/*
 * Keeps the run's transfers as owned records that move from queue_ to current_ and then to done_,
 * each step made by TakeNext. StartNext begins one transfer at a time and, once HashTransfers was
 * called, gives it a fresh TransferDigest as observer. StartBatch instead hands every queued file
 * to the downloader at once, so NextOfBatch only moves the display along. archives_ keeps the
 * patch archives' local paths apart from the transfer records, so Unqueue does not touch them. The
 * total that QueueArchives returns is what Prepare checks against the free space, before anything
 * is started.
 */
#include "workflow/transfer_queue.h"

#include <algorithm>
#include <utility>

#include "framework/text.h"
#include "workflow/answering_fetch.h"
#include "workflow/local_files.h"

namespace svt {

std::optional<std::uint32_t> TransferQueue::QueueArchives(const std::vector<UpdateFileInfo>& plan) {
    // An outdated patcher fetches nothing; it is replaced first.
    if (!run_.PatcherIsCurrent() || plan.empty()) return 0;
    std::vector<std::string> remotes;
    remotes.reserve(plan.size());
    for (const UpdateFileInfo& item : plan) remotes.push_back(item.name);
    const std::shared_ptr<PendingSizes> sizes = run_.downloads->StartSizeQuery(remotes);
    if (!WaitWhileAnswering(run_, sizes, "size query")) return std::nullopt;
    const std::vector<PendingSizes::Answer> answers = sizes->Answers();
    std::uint32_t total = 0;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const UpdateFileInfo& item = plan[i];
        // Answers are matched to the plan by index, so a shorter answer list, a missing size and a
        // stated size of 0 all count as an unknown size.
        if (i >= answers.size() || !answers[i].size || *answers[i].size == 0) {
            const RequestFailure failure =
                i < answers.size() ? answers[i].failure : RequestFailure{};
            run_.log.Line("size of " + item.name + " unknown: " +
                          (failure ? failure.Describe() : std::string("no size stated")));
            run_.log.Line("run failed: " + run_.messages[kMsgDownloadFailed]);
            run_.runEnded = true;
            run_.Tell(run_.messages[kMsgDownloadFailed]);
            // The process is ended with exit code 1 right after the failure is shown and logged.
            run_.ExitProcessNow(1);
            return std::nullopt;
        }
        run_.log.Line("size of " + item.name + ": " + std::to_string(*answers[i].size));
        // Each size adds to the total: archives of 3 MB and 5 MB give 8 MB for Prepare.
        total += QueueDownload(item.name, item.localPath, *answers[i].size, true);
    }
    return total;
}

std::uint32_t TransferQueue::QueueDownload(const std::string& remote, const std::string& local,
                                           std::uint32_t size, bool patchArchive) {
    if (!run_.PatcherIsCurrent()) return 0;
    auto record = std::make_unique<UpdateFileInfo>();
    record->name = remote;
    record->localPath = local;
    record->size = size;
    queue_.push_back(std::move(record));
    // Only patch archives are unpacked. A repaired client file that happens to be a ZIP must
    // stay as it is: unpacking it would also delete it.
    if (patchArchive && local.find("zip") != std::string::npos) archives_.push_back(local);
    return size;
}

bool TransferQueue::Prepare(std::uint32_t total) {
    ProgressDisplay& display = run_.display;
    run_.window.ShowBar(kIdFileBar, display.fileBar);
    run_.window.ShowBar(kIdOverallBar, display.overallBar);
    run_.Refresh();
    const std::optional<std::uint64_t> free = FreeBytesOfFolder(run_.versions->gameFolder);
    // A volume that cannot report its free space is not held against the player.
    if (free && !HasEnoughSpace(*free, total)) {
        run_.FailRun(kMsgDiskFull);
        return false;
    }
    display.startTick = GetTickCount();
    return true;
}

void TransferQueue::TakeNext() {
    // Once the queue is empty, current_ stays null after this, which StartNext and NextOfBatch
    // report as kNoneLeft.
    if (current_) done_.push_back(std::move(current_));
    if (queue_.empty()) return;
    current_ = std::move(queue_.front());
    queue_.pop_front();
}

void TransferQueue::ShowFileStart(bool repairing, std::size_t fileCount) {
    ProgressDisplay& display = run_.display;
    display.texts.status = repairing ? kTextRepairInProgress : run_.messages[kMsgDownloading];
    run_.Refresh();
    // The first status text is drawn once by the refresh above; this per-file text is what later
    // refreshes show.
    display.texts.status = "[" + current_->localPath + kTextDownloadingFileAfterName;
    display.FileStart(current_->size, fileCount);
    run_.window.ShowBar(kIdFileBar, display.fileBar);
}

TransferQueue::Next TransferQueue::StartBatch(bool repairing, std::size_t fileCount) {
    // With nothing queued, StartNext only returns kNoneLeft.
    if (queue_.empty()) return StartNext(repairing, fileCount);
    std::vector<std::pair<std::string, std::string>> files;
    files.reserve(queue_.size());
    for (const auto& item : queue_) files.emplace_back(item->name, item->localPath);
    // A downloader that refuses the batch gets the files one by one, the first of them now.
    if (!run_.downloads->StartBatch(files)) return StartNext(repairing, fileCount);
    run_.log.Line("batch of " + std::to_string(files.size()) + " downloads started");
    batchRunning_ = true;
    // The worker already fetches every file of the batch, so no digest observer is set and this
    // only moves the display to the first file.
    TakeNext();
    ShowFileStart(repairing, fileCount);
    run_.Refresh();
    return Next::kStarted;
}

TransferQueue::Next TransferQueue::NextOfBatch(bool repairing, std::size_t fileCount) {
    TakeNext();
    if (!current_) {
        batchRunning_ = false;
        return Next::kNoneLeft;
    }
    ShowFileStart(repairing, fileCount);
    run_.Refresh();
    return Next::kStarted;
}

TransferQueue::Next TransferQueue::StartNext(bool repairing, std::size_t fileCount) {
    TakeNext();
    if (!current_) return Next::kNoneLeft;
    ShowFileStart(repairing, fileCount);

    PrepareLocalPath(current_->localPath);
    // Each transfer gets its own digest; the downloader holds it too, through the shared pointer,
    // while it writes.
    written_ = hashing_ ? std::make_shared<TransferDigest>() : nullptr;
    // A patch archive is large and fetched only once: its bytes survive a kill for the next run.
    const bool resumable = IsQueuedArchive(current_->localPath);
    if (!run_.downloads->DownloadObserved(current_->name, current_->localPath, written_,
                                          resumable)) {
        run_.log.Failure("download of " + current_->name + " could not start");
        return Next::kFailed;
    }
    run_.log.Line("download of " + current_->name + " to " + current_->localPath + " started");
    run_.Refresh();
    return Next::kStarted;
}

std::optional<FileDigest> TransferQueue::TakeWrittenDigest(const std::string& local) {
    // A digest is given only for the file now current, so a later file's name never gets an
    // earlier file's digest.
    if (!written_ || !current_ || current_->localPath != local) return std::nullopt;
    // Clearing written_ before Finish is called makes a second call return nothing.
    return std::exchange(written_, nullptr)->Finish();
}

bool TransferQueue::IsQueuedArchive(const std::string& local) const {
    return std::find(archives_.begin(), archives_.end(), local) != archives_.end();
}

const UpdateFileInfo* TransferQueue::WaitingFor(const std::string& local) const {
    for (const auto& item : queue_)
        if (item->localPath == local) return item.get();
    return nullptr;
}

void TransferQueue::Unqueue(const std::string& local) {
    // Every queued entry for that path is removed; archives_ keeps the path, so the file is still
    // applied.
    std::erase_if(queue_, [&local](const auto& item) { return item->localPath == local; });
}

void TransferQueue::FetchAgain() {
    // A copy goes to the front, since current_ itself moves to done_ at the next TakeNext.
    if (current_) queue_.push_front(std::make_unique<UpdateFileInfo>(*current_));
}

void TransferQueue::Clear() {
    batchRunning_ = false;
    current_.reset();
    written_.reset();
    queue_.clear();
    done_.clear();
}

}  // namespace svt
