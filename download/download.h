// The download job: one transport (HTTP or FTP) that copies files from the patch server.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "download/pending_fetch.h"
#include "download/pending_sizes.h"
#include "download/request_failure.h"
#include "download/transfer_observer.h"
#include "version/update_file_info.h"

namespace svt {

class CDownload {
  public:
    virtual ~CDownload() = default;

    // Stores the window that receives the transfers' notifications and the server text that
    // remote names are resolved against. Always true.
    virtual bool Initialize(HWND window, std::string server) = 0;
    // True when this call obtained a connection.
    virtual bool Connect() = 0;
    // Called once when the user abandons the patch run.
    virtual void StopAll() = 0;
    // Stops the asynchronous transfer that writes this local path; returns once its worker ended,
    // or after a fraction of a second when the worker is stuck in a read (it ends by itself).
    virtual void Cancel(const std::string& localPath) = 0;
    // Synchronous: true when the file was fetched. Asynchronous: true when the transfer started;
    // a transport whose worker makes the request reports a failed one as TRANSFER_NOT_STARTED.
    virtual bool Download(const std::string& remote, const std::string& local, bool async) = 0;
    // Asynchronous, and every byte written to the local file is shown to the observer as well,
    // when there is one (on the transfer's thread). `resumable`: the partial bytes and a record
    // of them are kept across runs. True when the transfer started.
    virtual bool DownloadObserved(const std::string& remote, const std::string& local,
                                  std::shared_ptr<TransferObserver> observer, bool resumable) = 0;
    // The remote file's size, 0 when unknown; also stored into the item.
    virtual std::uint32_t QueryFileSize(const std::string& remote, const std::string& local,
                                        UpdateFileInfo* item) = 0;
    // A synchronous download that leaves the calling thread free. A transport without a worker
    // of its own fetches in place and returns the fetch ended.
    virtual std::shared_ptr<PendingFetch> StartFetch(const std::string& remote,
                                                     const std::string& local) {
        const bool fetched = Download(remote, local, false);
        return PendingFetch::Finished(fetched, GetLastError());
    }
    // The sizes of the remote files, asked without holding up the calling thread. A transport
    // without a worker of its own asks in place and returns the query ended.
    virtual std::shared_ptr<PendingSizes> StartSizeQuery(const std::vector<std::string>& remotes) {
        std::vector<PendingSizes::Answer> answers;
        for (const std::string& remote : remotes) {
            const std::uint32_t size = QueryFileSize(remote, remote, nullptr);
            if (size == 0) {
                answers.push_back({std::nullopt, LastFailure()});
                break;
            }
            answers.push_back({size, {}});
        }
        return PendingSizes::Finished(std::move(answers));
    }
    // Why the last size query, or the last transfer that ended with TRANSFER_NOT_STARTED or
    // TRANSFER_FAILED, failed.
    virtual RequestFailure LastFailure() const { return RequestFailure::LastError(); }
    // Fetches the files (remote name, local path) one after another on one worker, each reported
    // as an asynchronous transfer of its own; false when the transport has no batches (the
    // caller then starts one transfer per file) or nothing started.
    virtual bool StartBatch(const std::vector<std::pair<std::string, std::string>>&) {
        return false;
    }
    // How long a request may go without receiving a byte.
    virtual void SetStallLimit(DWORD ms) = 0;
    // How often a transfer that failed for a network reason is tried again, and the first pause
    // (doubled before each further attempt).
    virtual void SetRetryPolicy(int extraAttempts, DWORD firstPauseMs) = 0;

    HWND window() const { return window_; }
    const std::string& server() const { return server_; }

  protected:
    HWND window_ = nullptr;
    std::string server_;
};

}  // namespace svt
