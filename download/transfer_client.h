// What the HTTP and FTP transfer clients share: the Internet session, the connection and the
// list of active asynchronous transfers with its lock.
#pragma once

#include <windows.h>

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "download/inet_handle.h"
#include "download/request_failure.h"
#include "download/transfer_record.h"

namespace svt {

// How long a request may go without receiving a byte before it fails.
inline constexpr DWORD kDefaultStallLimitMs = 30000;
// A transfer that a network failure ended is tried again this often, after pauses of 1, 2, 4
// and 8 seconds: long enough for a dropped link to come back, short enough to keep the player.
inline constexpr int kDefaultExtraAttempts = 4;
inline constexpr DWORD kDefaultFirstRetryPauseMs = 1000;
// How long a cancel waits for the worker to notice; a worker stuck in a read is left to end
// by itself (its read fails at the stall limit) and posts nothing more.
inline constexpr DWORD kCancelGraceMs = 200;

// A new Internet session with the patcher's agent name and the system's proxy settings.
InetHandle OpenInternetSession();

class TransferClient {
  public:
    virtual ~TransferClient();
    TransferClient(const TransferClient&) = delete;
    TransferClient& operator=(const TransferClient&) = delete;

    bool connected() const { return static_cast<bool>(connection_); }
    HINTERNET session() const { return session_.get(); }

    // Gives the record the client's retry policy.
    void ApplyRetryPolicy(THREADCALLBACK_ARGS& record) const {
        record.extraAttempts = extraAttempts_;
        record.firstRetryPauseMs = firstRetryPauseMs_;
    }

    // Appends the complete record to the active list and starts its worker. When no worker can
    // be started the record is released and the result is false.
    bool StartWorker(std::unique_ptr<THREADCALLBACK_ARGS> record);

    // Signals the first active transfer writing this local path (exact comparison) and waits
    // until its worker has ended, or at most kCancelGraceMs: a transfer whose worker is stuck
    // in a read is ended for the window (TRANSFER_CANCELLED) without it. The record stays in the
    // list; Close releases it.
    void Cancel(const std::string& localPath);

    // Cancels and releases every active transfer, then drops the connection.
    void Close();

    // Unlinks the record from the active list, if it is still there, and destroys it. Called by
    // a worker for its own record at the end of a transfer that was not cancelled.
    void ReleaseTransfer(THREADCALLBACK_ARGS* record);

    std::size_t ActiveTransferCount() const;

    // Why the last transfer that ended with TRANSFER_NOT_STARTED or TRANSFER_FAILED did; its
    // worker notes it before it posts that end.
    RequestFailure LastFailure() const;
    void NoteFailure(RequestFailure failure);

    DWORD stallLimitMs() const { return stallLimitMs_; }
    void SetStallLimit(DWORD ms) { stallLimitMs_ = ms; }
    void SetRetryPolicy(int extraAttempts, DWORD firstPauseMs) {
        extraAttempts_ = extraAttempts;
        firstRetryPauseMs_ = firstPauseMs;
    }

  protected:
    TransferClient();  // opens the session

    InetHandle session_;
    InetHandle connection_;

  private:
    DWORD stallLimitMs_ = kDefaultStallLimitMs;
    int extraAttempts_ = kDefaultExtraAttempts;
    DWORD firstRetryPauseMs_ = kDefaultFirstRetryPauseMs;
    mutable std::mutex lock_;
    std::list<std::shared_ptr<THREADCALLBACK_ARGS>> active_;
    RequestFailure lastFailure_;
};

}  // namespace svt
