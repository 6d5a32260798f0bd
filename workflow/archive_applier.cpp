#include "workflow/archive_applier.h"

#include <utility>

namespace svt {

ArchiveApplier::ArchiveApplier(HWND window, std::wstring gameFolder)
    : window_(window), folder_(std::move(gameFolder)), worker_([this] { Work(); }) {}

ArchiveApplier::~ArchiveApplier() {
    Stop();
    {
        std::lock_guard guard(lock_);
        quit_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable()) worker_.join();
}

void ArchiveApplier::Hand(const std::string& name) {
    {
        std::lock_guard guard(lock_);
        waiting_.push_back(name);
    }
    wake_.notify_one();
}

void ArchiveApplier::Stop() { stop_ = true; }

bool ArchiveApplier::Busy() const {
    std::lock_guard guard(lock_);
    return working_ || !waiting_.empty() || !outcomes_.empty();
}

ApplyProgress ArchiveApplier::Progress() {
    progressPosted_ = false;
    std::lock_guard guard(lock_);
    return progress_;
}

std::optional<ArchiveOutcome> ArchiveApplier::TakeOutcome() {
    std::lock_guard guard(lock_);
    if (outcomes_.empty()) return std::nullopt;
    ArchiveOutcome outcome = std::move(outcomes_.front());
    outcomes_.pop_front();
    return outcome;
}

void ArchiveApplier::Work() {
    std::unique_lock lock(lock_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || !waiting_.empty(); });
        // Quitting drains the queue first: every archive handed over is applied or deleted.
        if (waiting_.empty()) return;
        const std::string name = std::move(waiting_.front());
        waiting_.pop_front();
        const std::size_t number = ++handed_;
        working_ = true;
        const bool apply = !failed_ && !stop_;
        lock.unlock();

        // One that is not applied arrived whole all the same: it stays for the next run.
        ArchiveOutcome outcome = NotApplied(name);
        if (apply)
            outcome = ApplyOne(name, number);
        else
            outcome.skipped = true;

        lock.lock();
        // Each archive builds on the ones before it.
        if (!outcome.complete) failed_ = true;
        outcomes_.push_back(std::move(outcome));
        working_ = false;
        lock.unlock();
        Notify(APPLY_DONE, number);
        lock.lock();
    }
}

ArchiveOutcome ArchiveApplier::ApplyOne(const std::string& name, std::size_t number) {
    {
        std::lock_guard guard(lock_);
        progress_ = {number, {}};
    }
    Notify(APPLY_BEGIN, number);
    return ApplyArrivedArchive(
        folder_, name, [this, number](const ExtractProgress& done) { Report(number, done); },
        &stop_);
}

// Only the newest progress matters: one notification waits at most, and the window reads what
// is newest when it takes it.
void ArchiveApplier::Report(std::size_t number, const ExtractProgress& progress) {
    {
        std::lock_guard guard(lock_);
        progress_ = {number, progress};
    }
    if (!progressPosted_.exchange(true)) Notify(APPLY_PROGRESS, number);
}

void ArchiveApplier::Notify(WPARAM code, std::size_t number) const {
    PostMessageW(window_, WM_APPLY_NOTIFY, code, static_cast<LPARAM>(number));
}

}  // namespace svt
