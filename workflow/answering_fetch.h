// The run's whole-file fetches (manifest, catalogue, file check list, patcher archive, game
// executable): the file comes on a worker while the window's thread goes on painting and
// answering its messages.
#pragma once

#include <string>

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

// Why the run's last fetch failed, for its log: the server's HTTP status when it answered, the
// Win32 error otherwise.
std::string FetchFailureCause(const RunContext& run);

}  // namespace svt
