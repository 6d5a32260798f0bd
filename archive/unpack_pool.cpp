#include "archive/unpack_pool.h"

#include <deque>
#include <optional>
#include <system_error>
#include <thread>

#include "archive/entry_extraction.h"
#include "framework/slim_sync.h"

namespace svt {

namespace {

// The entries still to begin and the results not yet counted, shared by the workers and the
// calling thread.
class WorkQueue {
  public:
    WorkQueue(const std::vector<PlannedEntry>& plan, const StopFlag* stop)
        : plan_(plan), stop_(stop), done_(plan.size(), false) {}

    // Counted before the worker starts, so that the results are not taken for all done early.
    void WorkerStarting() {
        const std::lock_guard<SlimMutex> lock(mutex_);
        ++running_;
    }

    // The next entry in archive order, once the entry it must follow is done; nothing when all
    // are begun or no more may be.
    std::optional<std::size_t> Take() {
        std::unique_lock<SlimMutex> lock(mutex_);
        if (next_ >= plan_.size() || MayNotBegin()) return std::nullopt;
        const std::size_t index = next_++;
        const std::size_t after = plan_[index].after;
        changed_.wait(lock,
                      [&] { return after == PlannedEntry::kNone || done_[after] || ending_; });
        if (MayNotBegin()) {
            // Entries waiting for this one must not wait for ever.
            changed_.notify_all();
            return std::nullopt;
        }
        return index;
    }

    void Finish(std::size_t index, const EntryResult& result, bool gaveUp) {
        {
            const std::lock_guard<SlimMutex> lock(mutex_);
            done_[index] = true;
            results_.push_back(result);
            if (result.write == EntryWrite::kOutOfSpace) {
                outOfSpace_ = true;
                ending_ = true;
            }
            if (gaveUp && Stopping()) stopped_ = true;
        }
        changed_.notify_all();
    }

    void WorkerEnded() {
        {
            const std::lock_guard<SlimMutex> lock(mutex_);
            --running_;
        }
        changed_.notify_all();
    }

    // Lets no further entry begin and the ones being written be given up.
    void End() {
        {
            const std::lock_guard<SlimMutex> lock(mutex_);
            ending_ = true;
        }
        changed_.notify_all();
    }

    bool ShouldGiveUp() const { return ending_.load() || Stopping(); }

    // Waits for finished entries and moves them to `out`; false once every worker has ended and
    // all results were handed out.
    bool WaitForResults(std::deque<EntryResult>& out) {
        std::unique_lock<SlimMutex> lock(mutex_);
        changed_.wait(lock, [&] { return !results_.empty() || running_ == 0; });
        out.swap(results_);
        return !out.empty();
    }

    ArchiveResult Outcome(bool complete) const {
        const std::lock_guard<SlimMutex> lock(mutex_);
        if (outOfSpace_) return ArchiveResult::kOutOfSpace;
        if (stopped_) return ArchiveResult::kStopped;
        return complete ? ArchiveResult::kComplete : ArchiveResult::kIncomplete;
    }

  private:
    bool Stopping() const { return stop_ && stop_->load(); }

    // Under the lock. A stop that leaves entries unbegun makes the result kStopped and ends the
    // run for every worker.
    bool MayNotBegin() {
        if (ending_) return true;
        if (!Stopping()) return false;
        stopped_ = true;
        ending_ = true;
        return true;
    }

    const std::vector<PlannedEntry>& plan_;
    const StopFlag* stop_;
    mutable SlimMutex mutex_;
    SlimCondition changed_;
    std::size_t next_ = 0;
    std::vector<bool> done_;
    std::deque<EntryResult> results_;
    std::size_t running_ = 0;
    std::atomic<bool> ending_{false};
    bool outOfSpace_ = false;
    bool stopped_ = false;
};

void Work(WorkQueue& queue, const std::wstring& archivePath, const ZipReader& opened,
          const std::vector<PlannedEntry>& plan, const std::wstring& root, SharedFolders& folders) {
    ZipReader reader;
    const bool open = reader.OpenAgain(archivePath, opened);
    const GiveUp giveUp = [&queue] { return queue.ShouldGiveUp(); };
    while (const std::optional<std::size_t> index = queue.Take()) {
        const PlannedEntry& planned = plan[*index];
        const EntryResult result =
            open ? ExtractPlannedEntry(reader, *index, planned, root, folders, giveUp)
                 : EntryResult{EntryWrite::kFailed, planned.size};
        queue.Finish(*index, result, result.write != EntryWrite::kWritten && giveUp());
    }
    queue.WorkerEnded();
}

// Ends the workers' run when the calling thread leaves, however it leaves.
class EndOnExit {
  public:
    explicit EndOnExit(WorkQueue& queue) : queue_(queue) {}
    ~EndOnExit() { queue_.End(); }
    EndOnExit(const EndOnExit&) = delete;
    EndOnExit& operator=(const EndOnExit&) = delete;

  private:
    WorkQueue& queue_;
};

}  // namespace

ArchiveResult UnpackOnWorkers(const std::wstring& archivePath, const ZipReader& opened,
                              const std::vector<PlannedEntry>& plan, const std::wstring& root,
                              std::size_t workers, UnpackProgress& progress, const StopFlag* stop) {
    WorkQueue queue(plan, stop);
    SharedFolders folders;
    bool complete = true;
    {
        std::vector<std::jthread> threads;  // joined when the block ends, after `end`
        threads.reserve(workers);
        for (std::size_t i = 0; i < workers; ++i) {
            queue.WorkerStarting();
            try {
                threads.emplace_back(Work, std::ref(queue), std::cref(archivePath),
                                     std::cref(opened), std::cref(plan), std::cref(root),
                                     std::ref(folders));
            } catch (const std::system_error&) {
                queue.WorkerEnded();
                break;
            }
        }
        if (threads.empty()) {  // no thread to be had: the calling thread does the work
            queue.WorkerStarting();
            Work(queue, archivePath, opened, plan, root, folders);
        }
        const EndOnExit end(queue);
        std::deque<EntryResult> finished;
        while (queue.WaitForResults(finished)) {
            for (const EntryResult& entry : finished) {
                if (entry.write != EntryWrite::kWritten) complete = false;
                progress.Count(entry);
            }
            finished.clear();
        }
    }
    return queue.Outcome(complete);
}

}  // namespace svt
