#include "workflow/answering_fetch.h"

#include <windows.h>

#include <memory>

#include "download/download_manager.h"
#include "framework/pending_messages.h"
#include "workflow/early_fetch.h"

namespace svt {

namespace {

// The same file from the same server may be on its way already since the start.
std::shared_ptr<PendingFetch> StartOrTakeFetch(RunContext& run, const std::string& remote,
                                               const std::string& local) {
    const DownloadManager& downloads = *run.downloads;
    if (downloads.currentJob && downloads.transport == Transport::Http && downloads.server) {
        if (std::shared_ptr<PendingFetch> early =
                TakeEarlyFetch(downloads.server->Text(), remote, local)) {
            run.log.Line("fetch of " + remote + " taken over from the start");
            return early;
        }
    }
    return run.downloads->StartFetch(remote, local);
}

}  // namespace

bool WaitWhileAnswering(RunContext& run, const std::shared_ptr<PendingWork>& work,
                        const std::string& what) {
    // One wait at a time: the callers keep their steps from running inside another's wait.
    if (run.fetch) {
        work->Cancel();
        return false;
    }
    run.fetch = work;
    const bool endedBefore = run.runEnded;
    while (!work->Ended()) {
        const HANDLE ended = work->EndEvent();
        // Input that was in the queue before the wait counts too (a paint left pending when the
        // step's own message was taken, for instance).
        if (MsgWaitForMultipleObjectsEx(1, &ended, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE) ==
            WAIT_OBJECT_0 + 1)
            DeliverPendingMessages();
    }
    run.fetch.reset();
    run.ReleaseHeldMessages();

    // A close, or a cancel the player confirmed, came during the wait: the step goes no further
    // even when the work was done meanwhile.
    const bool closing = run.closeDeferred;
    if (!work->Cancelled() && !closing && !(run.runEnded && !endedBefore)) return true;
    run.log.Line(what + " stopped by a close");
    run.runEnded = true;
    // The close waited for this step to let go of the run's objects.
    if (closing) {
        run.closeDeferred = false;
        PostMessageW(run.window.Handle(), WM_CLOSE, 0, 0);
    }
    return false;
}

FetchEnd FetchWhileAnswering(RunContext& run, const std::string& remote, const std::string& local) {
    if (run.fetch || !run.downloads) {
        run.fetchError = ERROR_BUSY;
        run.fetchStatus = 0;
        run.fetchFailure = RequestFailure::System(ERROR_BUSY);
        SetLastError(ERROR_BUSY);
        return FetchEnd::kFailed;
    }
    const std::shared_ptr<PendingFetch> fetch = StartOrTakeFetch(run, remote, local);
    if (!WaitWhileAnswering(run, fetch, "fetch of " + remote)) return FetchEnd::kStopped;
    // Taken where it failed: the thread's last error is long overwritten by now.
    run.fetchError = fetch->Error();
    run.fetchStatus = fetch->HttpStatus();
    run.fetchFailure = fetch->Failure();
    SetLastError(fetch->Error());
    return fetch->Fetched() ? FetchEnd::kFetched : FetchEnd::kFailed;
}

std::string FetchFailureCause(const RunContext& run) {
    if (run.fetchFailure) return run.fetchFailure.Describe();
    return "Win32 error " + std::to_string(run.fetchError);
}

}  // namespace svt
