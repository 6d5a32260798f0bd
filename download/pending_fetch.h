// A whole file fetched on a worker thread of its own, so that the caller's thread stays free (the
// window's thread waits for it while it answers its messages).
//
// The worker has its own Internet session and handles; the caller and the worker share only
// this object. A cancel ends the fetch for the caller at once: it deletes the file the worker
// writes and the worker, which may be stuck in a read until the stall limit, puts nothing in
// place and ends by itself.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "download/pending_work.h"
#include "download/request_failure.h"
#include "framework/unique_handle.h"

namespace svt {

class PendingFetch : public PendingWork {
  public:
    // Starts fetching the URL into the local path (relative paths are taken from the current
    // directory now). The previous file is replaced only when the whole body arrived. A fetch
    // that cannot even start is returned finished and failed.
    static std::shared_ptr<PendingFetch> Start(const std::string& url, const std::string& local,
                                               DWORD stallLimitMs);
    // A fetch that ended before it was returned (a transport that fetches in place).
    static std::shared_ptr<PendingFetch> Finished(bool fetched, DWORD error);

    // Signalled once the fetch has ended for the caller: fetched, failed or cancelled.
    HANDLE EndEvent() const override { return ended_.get(); }
    // Also true for a fetch that ended without an event (none could be made).
    bool Ended() const override { return endedFlag_; }
    // Valid once ended.
    bool Fetched() const;
    bool Cancelled() const override;
    // The worker's Win32 error of a failed fetch.
    DWORD Error() const;
    // Why a failed fetch failed, as the request or the file saw it.
    RequestFailure Failure() const;
    // The status of a server that answered but did not give the file (404, say); 0 otherwise.
    DWORD HttpStatus() const;

    // Ends the fetch for the caller unless it has ended already; nothing of it is left.
    void Cancel() override;

    // The worker's part; public for its thread entry.
    void Run();

  private:
    PendingFetch();
    bool SetStage(const std::wstring& path);
    // Runs `commit` and records the end unless a cancel came first; false when it did.
    template <typename Commit>
    bool End(Commit commit);
    void MarkEnded();

    std::string url_;
    std::wstring target_;
    DWORD stallLimitMs_ = 0;

    KernelHandle ended_;  // manual-reset
    std::atomic<bool> endedFlag_{false};
    mutable std::mutex lock_;
    bool fetched_ = false;
    bool cancelled_ = false;
    DWORD error_ = 0;
    RequestFailure failure_;
    DWORD httpStatus_ = 0;
    std::wstring stage_;
};

}  // namespace svt
