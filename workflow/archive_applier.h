// Applies the patch archives that have arrived on a thread of its own, one after another in the
// order they were handed over, so that the window's thread keeps delivering its messages and the
// next archive keeps downloading meanwhile. The window learns of it only through posted
// WM_APPLY_NOTIFY messages and reads the details here.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "archive/archive_extractor.h"
#include "workflow/extract_pass.h"

namespace svt {

inline constexpr UINT WM_APPLY_NOTIFY = WM_USER + 5;  // 0x405
// wParam of WM_APPLY_NOTIFY; lParam is the archive's number, 1 for the first one handed over.
inline constexpr WPARAM APPLY_BEGIN = 1;
inline constexpr WPARAM APPLY_PROGRESS = 2;
inline constexpr WPARAM APPLY_DONE = 3;

// How far the archive numbered `number` has come.
struct ApplyProgress {
    std::size_t number = 0;
    ExtractProgress progress;
};

class ArchiveApplier {
  public:
    // `gameFolder` as PassFolder gives it; `window` receives the notifications.
    ArchiveApplier(HWND window, std::wstring gameFolder);
    // Stops at the next entry boundary and waits for the worker.
    ~ArchiveApplier();
    ArchiveApplier(const ArchiveApplier&) = delete;
    ArchiveApplier& operator=(const ArchiveApplier&) = delete;

    // An archive that arrived whole (and passed its check) is applied after the ones before it
    // (see ApplyArrivedArchive for when it is deleted). After an archive that was not applied
    // completely, or after a stop, the later ones are not applied and stay for the next run.
    void Hand(const std::string& name);
    // No further entry begins; the archives not yet begun stay unapplied.
    void Stop();
    bool StopRequested() const { return stop_; }
    // An archive is being applied or waits for it, or the window has not yet taken an outcome.
    bool Busy() const;
    // The newest progress; the next change is posted again.
    ApplyProgress Progress();
    // The outcome of the next archive finished, in order: one for each APPLY_DONE, so that the
    // window takes each one after the notifications that came before it.
    std::optional<ArchiveOutcome> TakeOutcome();

  private:
    void Work();
    ArchiveOutcome ApplyOne(const std::string& name, std::size_t number);
    void Report(std::size_t number, const ExtractProgress& progress);
    void Notify(WPARAM code, std::size_t number) const;

    const HWND window_;
    const std::wstring folder_;
    StopFlag stop_{false};
    std::atomic<bool> progressPosted_{false};

    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::string> waiting_;
    std::size_t handed_ = 0;
    bool working_ = false;
    bool failed_ = false;
    bool quit_ = false;
    ApplyProgress progress_;
    std::deque<ArchiveOutcome> outcomes_;

    std::thread worker_;  // last: starts once everything above is in place
};

}  // namespace svt
