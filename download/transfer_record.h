// One asynchronous transfer, shared by the window's thread and the transfer's worker.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "download/inet_handle.h"
#include "framework/unique_handle.h"

namespace svt {

class TransferClient;

// Filled completely before the worker starts; afterwards the worker only reads it, except for
// closing the remote file when it is done with it.
struct THREADCALLBACK_ARGS {
    TransferClient* owner = nullptr;
    KernelHandle cancelEvent;  // auto-reset, unsignalled at creation
    KernelHandle worker;
    std::string remote;     // HTTP: the full URL; FTP: the remote file name
    std::string localPath;  // as the caller gave it; Cancel finds the transfer by it
    // The bytes after which the worker stops reading. No value: the server gave no length and
    // the worker reads to the end of the body. A known 0 creates an empty file without reading.
    std::optional<std::uint32_t> expectedSize;
    HWND window = nullptr;  // none: nothing is posted
    InetHandle remoteFile;

    // The current directory when the transfer started; the local path is resolved against it,
    // so the worker never depends on (or changes) the process's current directory.
    std::wstring baseFolder;
    std::size_t chunkSize = 0;
    bool createFolders = false;  // create the folders of the local path before the file
};

// A record with its cancel event and the current directory captured; null when the event
// cannot be created. The caller fills the rest.
std::unique_ptr<THREADCALLBACK_ARGS> NewTransferRecord();

}  // namespace svt
