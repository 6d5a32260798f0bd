// The worker of an asynchronous transfer: reads the remote file in chunks, writes the local
// file and reports each step to the record's window.
//
// Every transfer ends with exactly one of TRANSFER_DONE (also after TRANSFER_FILE_ERROR),
// TRANSFER_CANCELLED or TRANSFER_FAILED. Except when cancelled, the worker releases its record
// before it posts that last message.
#pragma once

#include <windows.h>

namespace svt {

// Thread entry; the parameter is the THREADCALLBACK_ARGS record.
DWORD WINAPI TransferWorker(void* record);

}  // namespace svt
