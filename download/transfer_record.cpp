/*
 * Manages the record's end state under endLock_, so posting, setting the stage and cancelling
 * never interleave with the worker's own end.
 */
#include "download/transfer_record.h"

#include "framework/current_directory.h"

namespace svt {

bool THREADCALLBACK_ARGS::Post(WPARAM code, LPARAM value) {
    std::lock_guard guard(endLock_);
    if (ended_) return false;
    if (window) PostMessageW(window, WM_TRANSFER_NOTIFY, code, value);
    return true;
}

void THREADCALLBACK_ARGS::SetStage(const std::wstring& path) {
    std::lock_guard guard(endLock_);
    stage_ = path;
}

bool THREADCALLBACK_ARGS::CancelWithoutWorker() {
    // The lambda runs under endLock_ inside PostEnd, so stage_ cannot change meanwhile. Nothing is
    // deleted once an end was posted.
    return PostEnd(TRANSFER_CANCELLED, 0, [this](WPARAM&, LPARAM&) {
        if (!stage_.empty()) DeleteFileW(stage_.c_str());
    });
}

bool THREADCALLBACK_ARGS::Ended() {
    std::lock_guard guard(endLock_);
    return ended_;
}

std::unique_ptr<THREADCALLBACK_ARGS> NewTransferRecord() {
    auto record = std::make_unique<THREADCALLBACK_ARGS>();
    // Creates an auto-reset, unsignalled event; without it no record is returned.
    record->cancelEvent.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!record->cancelEvent) return nullptr;
    record->baseFolder = CurrentDirectoryPath();
    return record;
}

}  // namespace svt
