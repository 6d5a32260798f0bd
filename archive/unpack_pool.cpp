#include "archive/unpack_pool.h"

#include <windows.h>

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
            // A file that stayed held through its retries ends the archive as a full volume does.
            if (result.write == EntryWrite::kHeld) {
                held_ = true;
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

    // Moves the entries finished so far to `out` without waiting.
    void TakeResults(std::deque<EntryResult>& out) {
        const std::lock_guard<SlimMutex> lock(mutex_);
        out.swap(results_);
    }

    ArchiveResult Outcome(bool complete) const {
        const std::lock_guard<SlimMutex> lock(mutex_);
        if (outOfSpace_) return ArchiveResult::kOutOfSpace;
        if (held_) return ArchiveResult::kHeld;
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
    bool held_ = false;
    bool stopped_ = false;
};

// Takes entries from the queue and writes them until none is left to begin. `giveUp` is asked
// between an entry's pieces and after an entry that was not written.
void Work(WorkQueue& queue, const std::wstring& archivePath, const ZipReader& opened,
          const std::vector<PlannedEntry>& plan, const std::wstring& root, SharedFolders& folders,
          const GiveUp& giveUp) {
    ZipReader reader;
    const bool open = reader.OpenAgain(archivePath, opened);
    while (const std::optional<std::size_t> index = queue.Take()) {
        const PlannedEntry& planned = plan[*index];
        const EntryResult result =
            open ? ExtractPlannedEntry(reader, *index, planned, root, folders, giveUp)
                 : EntryResult{EntryWrite::kFailed,
                               planned.size,
                               &planned,
                               {"the archive cannot be opened again", GetLastError()}};
        queue.Finish(*index, result, result.write != EntryWrite::kWritten && giveUp());
    }
    queue.WorkerEnded();
}

// A pool thread's share of the work.
void WorkOnThread(WorkQueue& queue, const std::wstring& archivePath, const ZipReader& opened,
                  const std::vector<PlannedEntry>& plan, const std::wstring& root,
                  SharedFolders& folders) {
    const GiveUp giveUp = [&queue] { return queue.ShouldGiveUp(); };
    Work(queue, archivePath, opened, plan, root, folders, giveUp);
}

// Counts finished entries on the calling thread, the only one the progress callbacks run on.
class ResultCounter {
  public:
    explicit ResultCounter(UnpackProgress& progress) : progress_(progress) {}

    void Count(std::deque<EntryResult>& finished) {
        for (const EntryResult& entry : finished) {
            if (entry.write != EntryWrite::kWritten) complete_ = false;
            progress_.Count(entry);
        }
        finished.clear();
    }

    bool complete() const { return complete_; }

  private:
    UnpackProgress& progress_;
    bool complete_ = true;
};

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
    ResultCounter counter(progress);
    std::deque<EntryResult> finished;
    {
        // The calling thread is one of the workers: under Wine every thread costs about a
        // megabyte of resident stack, and the caller would otherwise only wait.
        std::vector<std::jthread> threads;  // joined when the block ends, after `end`
        threads.reserve(workers > 0 ? workers - 1 : 0);
        for (std::size_t i = 1; i < workers; ++i) {
            queue.WorkerStarting();
            try {
                threads.emplace_back(WorkOnThread, std::ref(queue), std::cref(archivePath),
                                     std::cref(opened), std::cref(plan), std::cref(root),
                                     std::ref(folders));
            } catch (const std::system_error&) {
                queue.WorkerEnded();
                break;
            }
        }
        const EndOnExit end(queue);
        // Between the pieces of its own entries the caller counts what the others finished, so
        // that the progress moves on while it writes a large entry.
        const GiveUp giveUp = [&] {
            queue.TakeResults(finished);
            counter.Count(finished);
            return queue.ShouldGiveUp();
        };
        queue.WorkerStarting();
        Work(queue, archivePath, opened, plan, root, folders, giveUp);
        while (queue.WaitForResults(finished)) counter.Count(finished);
    }
    return queue.Outcome(counter.complete());
}

}  // namespace svt
