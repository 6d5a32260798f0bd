#include "download/transfer_client.h"

#include <algorithm>

#include "download/transfer_notify.h"
#include "download/transfer_worker.h"

namespace svt {
namespace {

constexpr wchar_t kAgentName[] = L"Sorvanta Patcher";

KernelHandle DuplicateOf(HANDLE handle) {
    HANDLE copy = nullptr;
    const HANDLE self = GetCurrentProcess();
    if (!DuplicateHandle(self, handle, self, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) return {};
    return KernelHandle(copy);
}

}  // namespace

InetHandle OpenInternetSession() {
    return InetHandle(InternetOpenW(kAgentName, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
}

TransferClient::TransferClient() : session_(OpenInternetSession()) {}

TransferClient::~TransferClient() { Close(); }

bool TransferClient::StartWorker(std::unique_ptr<THREADCALLBACK_ARGS> record) {
    std::shared_ptr<THREADCALLBACK_ARGS> shared = std::move(record);
    shared->owner = this;
    {
        std::lock_guard guard(lock_);
        active_.push_back(shared);
    }
    // The worker's own share; it deletes it when it ends.
    auto* share = new std::shared_ptr<THREADCALLBACK_ARGS>(shared);
    // Suspended until its handle is stored: a quick worker releases its record, handle included.
    shared->worker.reset(
        CreateThread(nullptr, 0, &TransferWorker, share, CREATE_SUSPENDED, nullptr));
    if (!shared->worker) {
        delete share;
        ReleaseTransfer(shared.get());
        return false;
    }
    ResumeThread(shared->worker.get());
    return true;
}

void TransferClient::Cancel(const std::string& localPath) {
    std::shared_ptr<THREADCALLBACK_ARGS> record;
    KernelHandle worker;
    {
        std::lock_guard guard(lock_);
        const auto found = std::find_if(active_.begin(), active_.end(), [&](const auto& entry) {
            return entry->localPath == localPath;
        });
        if (found == active_.end()) return;
        record = *found;
        SetEvent(record->cancelEvent.get());
        // A copy of the handle: a worker that completes meanwhile closes its record's own.
        worker = DuplicateOf(record->worker.get());
    }
    // A transfer that has ended for the window already (a second cancel, or Close after a cancel
    // that gave up on a stuck worker) is not waited for again.
    const DWORD grace = record->Ended() ? 0 : kCancelGraceMs;
    if (!worker || WaitForSingleObject(worker.get(), grace) == WAIT_OBJECT_0) return;
    // Stuck in a read: the transfer ends here for the window. The worker keeps its share of the
    // record, ends when its read returns or fails at the stall limit, and posts nothing more.
    record->CancelWithoutWorker();
}

void TransferClient::Close() {
    for (;;) {
        const THREADCALLBACK_ARGS* head = nullptr;
        std::string localPath;
        {
            std::lock_guard guard(lock_);
            if (active_.empty()) break;
            head = active_.front().get();
            localPath = head->localPath;
        }
        Cancel(localPath);
        std::shared_ptr<THREADCALLBACK_ARGS> cancelled;
        {
            // A worker that completed meanwhile has released its record already.
            std::lock_guard guard(lock_);
            if (!active_.empty() && active_.front().get() == head) {
                cancelled = std::move(active_.front());
                active_.pop_front();
            }
        }
    }
    connection_.reset();
}

void TransferClient::ReleaseTransfer(THREADCALLBACK_ARGS* record) {
    std::shared_ptr<THREADCALLBACK_ARGS> released;
    {
        std::lock_guard guard(lock_);
        const auto found = std::find_if(active_.begin(), active_.end(),
                                        [&](const auto& entry) { return entry.get() == record; });
        if (found == active_.end()) return;
        released = std::move(*found);
        active_.erase(found);
    }
}

std::size_t TransferClient::ActiveTransferCount() const {
    std::lock_guard guard(lock_);
    return active_.size();
}

RequestFailure TransferClient::LastFailure() const {
    std::lock_guard guard(lock_);
    return lastFailure_;
}

void TransferClient::NoteFailure(RequestFailure failure) {
    std::lock_guard guard(lock_);
    lastFailure_ = failure;
}

}  // namespace svt
