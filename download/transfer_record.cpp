#include "download/transfer_record.h"

namespace svt {
namespace {

std::wstring CurrentFolder() {
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(length, L'\0');
    const DWORD written = GetCurrentDirectoryW(length, folder.data());
    folder.resize(written < length ? written : 0);
    return folder;
}

}  // namespace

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
    record->cancelEvent.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!record->cancelEvent) return nullptr;
    record->baseFolder = CurrentFolder();
    return record;
}

}  // namespace svt
