// The worker of an asynchronous transfer: reads the remote file in chunks, writes the local
// file and reports each step to the record's window.
//
// Every transfer ends with exactly one of TRANSFER_DONE (also after TRANSFER_FILE_ERROR),
// TRANSFER_CANCELLED, TRANSFER_FAILED or TRANSFER_NOT_STARTED. Except when cancelled, the worker
// releases its record before it posts that last message. A failure of the network ends an
// attempt, not the transfer: after TRANSFER_RETRY and a pause the next attempt continues the
// bytes written, when the server proves they are the same file's, up to the record's limit of
// attempts. The body goes to a file in the game folder's root, which replaces the target only
// when the transfer is complete: a failed or cancelled transfer leaves the target as it was and
// no file of its own, except the partial file and record of a resumable transfer.
#pragma once

#include <windows.h>

namespace svt {

// Thread entry; the parameter is a std::shared_ptr<THREADCALLBACK_ARGS> made with new, which
// the worker deletes.
DWORD WINAPI TransferWorker(void* record);

}  // namespace svt
