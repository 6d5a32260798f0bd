// The run's transfers one after another: a patch archive's size is asked when it is queued (a
// repaired file's comes from the list), then the files are fetched in order, each started when
// the previous one has arrived.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "signing/sha256.h"
#include "version/update_file_info.h"
#include "workflow/run_context.h"
#include "workflow/transfer_digest.h"

namespace svt {

class TransferQueue {
  public:
    enum class Next { kStarted, kNoneLeft, kFailed };

    explicit TransferQueue(RunContext& run) : run_(run) {}

    // Asks every patch archive's size on a worker while the window answers its messages, then
    // queues each with QueueDownload. Returns their total; none when the run does not go on: a
    // close or cancel came meanwhile, or the server does not know a file (message 7, exit code 1).
    std::optional<std::uint32_t> QueueArchives(const std::vector<UpdateFileInfo>& plan);
    // Queues a file whose size is known (asked, or stated by the file check list); a patch
    // archive is also queued for extraction. Returns the size; 0 when nothing is queued (the
    // patcher is outdated).
    std::uint32_t QueueDownload(const std::string& remote, const std::string& local,
                                std::uint32_t size, bool patchArchive);
    // Shows the bars of a new set of transfers and checks the disk space (message 6 when it is
    // short); then the remaining-time estimate starts. False when the run ends here.
    bool Prepare(std::uint32_t total);
    // Starts the next queued transfer. `repairing` chooses the status texts; `fileCount` is the
    // counter's total.
    Next StartNext(bool repairing, std::size_t fileCount);
    // Starts every queued file on one worker, back to back (a batch of small files would spend
    // more time on starting transfers than on their bytes); a transport without batches starts
    // the first of them alone, as StartNext.
    Next StartBatch(bool repairing, std::size_t fileCount);
    // The batch's current file has arrived: the display moves to the next, which the worker
    // fetches already. kNoneLeft after the last.
    Next NextOfBatch(bool repairing, std::size_t fileCount);
    bool batchRunning() const { return batchRunning_; }
    std::size_t Waiting() const { return queue_.size(); }
    // The transfer under way (or the last one that ended); null before the first.
    const UpdateFileInfo* current() const { return current_.get(); }

    // From now on each transfer's bytes are hashed while they are written (a signed patch set).
    void HashTransfers() { hashing_ = true; }
    // The size and digest of what the current transfer wrote, when it wrote `local` and was
    // hashed; given once. Asked only once the transfer is done.
    std::optional<FileDigest> TakeWrittenDigest(const std::string& local);

    // The queued patch archives not yet handed over for applying, in plan order.
    std::deque<std::string>& archives() { return archives_; }
    bool IsQueuedArchive(const std::string& local) const;
    // Nothing of the queued archives is applied in this run. What arrived of them stays on disk
    // for the next run, which checks it before it uses it.
    void ForgetQueuedArchives() { archives_.clear(); }
    // The file waiting to be fetched to `local`; null when none is.
    const UpdateFileInfo* WaitingFor(const std::string& local) const;
    // That file is not fetched (it is in place already); it stays queued for applying.
    void Unqueue(const std::string& local);
    // The current file is fetched once more, next.
    void FetchAgain();
    // Forgets every transfer (the closing sequence).
    void Clear();

  private:
    // The display and the log of a file that begins.
    void ShowFileStart(bool repairing, std::size_t fileCount);
    void TakeNext();

    RunContext& run_;
    std::unique_ptr<UpdateFileInfo> current_;
    bool hashing_ = false;
    std::shared_ptr<TransferDigest> written_;  // the current transfer's, while hashing
    std::deque<std::unique_ptr<UpdateFileInfo>> queue_;
    std::vector<std::unique_ptr<UpdateFileInfo>> done_;
    std::deque<std::string> archives_;
    bool batchRunning_ = false;
};

}  // namespace svt
