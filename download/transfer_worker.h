// The worker of an asynchronous transfer: reads the remote file in chunks, writes the local
// file and reports each step to the record's window.
//
// Every transfer ends with exactly one of TRANSFER_DONE (also after TRANSFER_FILE_ERROR),
// TRANSFER_CANCELLED or TRANSFER_FAILED. Except when cancelled, the worker releases its record
// before it posts that last message. The body goes to a file beside the target, which replaces
// the target only when the transfer is complete: a failed or cancelled transfer leaves the
// target as it was and no file of its own.
#pragma once

#include <windows.h>

namespace svt {

// Thread entry; the parameter is a std::shared_ptr<THREADCALLBACK_ARGS> made with new, which
// the worker deletes.
DWORD WINAPI TransferWorker(void* record);

}  // namespace svt
