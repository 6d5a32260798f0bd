// One asynchronous transfer, shared by the window's thread and the transfer's worker.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "download/body_open.h"
#include "download/inet_handle.h"
#include "download/request_failure.h"
#include "download/transfer_observer.h"
#include "download/transfer_notify.h"
#include "framework/unique_handle.h"

namespace svt {

class TransferClient;

// One file of a batch: fetched from the URL into the local path.
struct BatchItem {
    std::string url;
    std::string localPath;
};

// Filled completely before the worker starts; afterwards the worker only reads it, except for
// closing the remote file when it is done with it. The client's list and the worker share it:
// a worker stuck in a read may outlive the client that gave up on it.
struct THREADCALLBACK_ARGS {
    TransferClient* owner = nullptr;  // not to be used once the transfer has ended
    KernelHandle cancelEvent;         // auto-reset, unsignalled at creation
    KernelHandle worker;
    std::string remote;           // HTTP: the full URL; FTP: the remote folder and file name
    std::string localPath;        // as the caller gave it; Cancel finds the transfer by it
    HWND window = nullptr;        // none: nothing is posted
    InetHandle remoteConnection;  // HTTP: the connection the request runs on
    InetHandle remoteFile;

    // The current directory when the transfer started; the local path is resolved against it,
    // so the worker never depends on (or changes) the process's current directory.
    std::wstring baseFolder;
    std::size_t chunkSize = 0;
    bool createFolders = false;  // create the folders of the local path before the file
    // Sees every byte the worker writes to the local file; none: the bytes go to the file only.
    std::shared_ptr<TransferObserver> observer;

    // The worker requests these files one after another itself, each posted as a transfer of
    // its own (progress, then its end); a single transfer is a batch of one.
    std::vector<BatchItem> batch;
    // The Internet session the batch's requests go out on. The record's own: the client closes
    // its handles when it goes, and the worker may still be waiting on the server then.
    InetHandle session;
    DWORD stallLimitMs = 0;
    // Keeps its partial file and a record beside it when it does not complete.
    bool resumable = false;
    // Further attempts after a network failure, and the pause before the first of them.
    int extraAttempts = 0;
    DWORD firstRetryPauseMs = 0;
    // Opens each attempt's body; none: the worker requests the batch's URLs itself.
    BodyOpener opener;
    // Why the transfer failed or could not start; noted to the client with its end.
    RequestFailure failure;

    // Posts a notification unless the transfer has ended for the window. False once it has.
    bool Post(WPARAM code, LPARAM value);
    // Posts the transfer's last message unless one was posted already: the worker and a cancel
    // that stopped waiting for it may both try; only the first ends the transfer. The first also
    // runs `beforeEnd` under the same lock, which may change the code and value (the worker puts
    // its file in place there, so a cancelled transfer never replaces the file).
    template <typename BeforeEnd>
    bool PostEnd(WPARAM code, LPARAM value, BeforeEnd beforeEnd);
    bool PostEnd(WPARAM code, LPARAM value) {
        return PostEnd(code, value, [](WPARAM&, LPARAM&) {});
    }
    // A batch's file has ended: runs `beforePost` under the same lock (it puts the file in place
    // and returns whether the batch ends with this message), then posts. False when the transfer
    // had ended for the window already: the file stays where it was.
    template <typename BeforePost>
    bool PostFileEnd(WPARAM code, LPARAM value, BeforePost beforePost);

    // The file the worker writes before it is put in place.
    void SetStage(const std::wstring& path);
    // Ends the transfer for the window without its worker, which is stuck in a read: posts
    // TRANSFER_CANCELLED (unless the transfer has ended already) and deletes the worker's stage,
    // so that nothing is left even if the process ends before the worker does.
    bool CancelWithoutWorker();
    bool Ended();

  private:
    std::mutex endLock_;
    bool ended_ = false;
    std::wstring stage_;
};

template <typename BeforeEnd>
bool THREADCALLBACK_ARGS::PostEnd(WPARAM code, LPARAM value, BeforeEnd beforeEnd) {
    std::lock_guard guard(endLock_);
    if (ended_) return false;
    beforeEnd(code, value);
    ended_ = true;
    if (window) PostMessageW(window, WM_TRANSFER_NOTIFY, code, value);
    return true;
}

template <typename BeforePost>
bool THREADCALLBACK_ARGS::PostFileEnd(WPARAM code, LPARAM value, BeforePost beforePost) {
    std::lock_guard guard(endLock_);
    if (ended_) return false;
    ended_ = beforePost(code, value);
    if (window) PostMessageW(window, WM_TRANSFER_NOTIFY, code, value);
    return true;
}

// A record with its cancel event and the current directory captured; null when the event
// cannot be created. The caller fills the rest.
std::unique_ptr<THREADCALLBACK_ARGS> NewTransferRecord();

}  // namespace svt
