// The run's waits on the network (the whole-file fetches of the manifest, catalogue, file check
// list, patcher archive and game executable; the patch archives' sizes): the work runs on a
// worker while the window's thread goes on painting and answering its messages.
#pragma once

#include <memory>
#include <string>

#include "download/pending_work.h"

#include "workflow/run_context.h"

namespace svt {

enum class FetchEnd {
    kFetched,
    kFailed,   // the run's own failure handling follows; the thread's last error tells why
    kStopped,  // a close came meanwhile: the step that asked stops here, the window closes
};

// Fetches the remote file into the local path and waits for it, delivering the window's
// messages meanwhile. A close or a confirmed cancel during the wait ends the fetch at once and
// leaves nothing of it; the run's own step messages that arrive meanwhile are handled after it.
FetchEnd FetchWhileAnswering(RunContext& run, const std::string& remote, const std::string& local);

// Waits for the work, delivering the window's messages meanwhile, as FetchWhileAnswering does.
// True when the step that started it goes on; false when a close or a confirmed cancel came
// meanwhile (the work is ended and the close follows) or another wait is under way. `what`
// names the work in the log.
bool WaitWhileAnswering(RunContext& run, const std::shared_ptr<PendingWork>& work,
                        const std::string& what);

// Why the run's last fetch failed, for its log: the server's HTTP status when it answered,
// otherwise what the failing call gave (its WinINet or Win32 error, too many redirects).
std::string FetchFailureCause(const RunContext& run);

}  // namespace svt
