#include "download/transfer_worker.h"

#include <vector>

#include "download/transfer_client.h"
#include "download/transfer_notify.h"
#include "download/transfer_path.h"
#include "download/write_all.h"

namespace svt {
namespace {

enum class TransferEnd { kDone, kFileError, kCancelled, kFailed };

struct TransferResult {
    TransferEnd end;
    std::uint32_t total;
};

void Notify(HWND window, WPARAM code, LPARAM value) {
    if (window) PostMessageW(window, WM_TRANSFER_NOTIFY, code, value);
}

FileHandle CreateLocalFile(const THREADCALLBACK_ARGS& record) {
    const auto target = ResolveTransferPath(record.baseFolder, record.localPath);
    if (!target) return {};
    if (record.createFolders) {
        // An existing folder is fine; any other failure shows when the file is created.
        for (const std::wstring& folder : target->folders)
            CreateDirectoryW(folder.c_str(), nullptr);
    }
    return FileHandle(CreateFileW(target->file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool CancelRequested(const THREADCALLBACK_ARGS& record) {
    return WaitForSingleObject(record.cancelEvent.get(), 0) == WAIT_OBJECT_0;
}

TransferResult CopyBody(THREADCALLBACK_ARGS& record, HANDLE file) {
    std::vector<char> buffer(record.chunkSize);
    std::uint32_t total = 0;
    if (record.expectedSize == 0u) return {TransferEnd::kDone, 0};
    for (;;) {
        if (CancelRequested(record)) {
            Notify(record.window, TRANSFER_CANCELLED, 0);
            return {TransferEnd::kCancelled, total};
        }
        DWORD read = 0;
        if (!InternetReadFile(record.remoteFile.get(), buffer.data(),
                              static_cast<DWORD>(buffer.size()), &read))
            return {TransferEnd::kFailed, total};
        // The end of the body: complete only when no length was promised.
        if (read == 0)
            return {record.expectedSize ? TransferEnd::kFailed : TransferEnd::kDone, total};
        if (!WriteAll(file, buffer.data(), read)) return {TransferEnd::kFailed, total};
        Notify(record.window, TRANSFER_PROGRESS, static_cast<LPARAM>(read));
        total += read;
        if (record.expectedSize && total >= *record.expectedSize)
            return {TransferEnd::kDone, total};
    }
}

TransferResult RunTransfer(THREADCALLBACK_ARGS& record) {
    FileHandle file = CreateLocalFile(record);
    if (!file) {
        Notify(record.window, TRANSFER_FILE_ERROR, 0);
        return {TransferEnd::kFileError, 0};
    }
    return CopyBody(record, file.get());
}

}  // namespace

DWORD WINAPI TransferWorker(void* parameter) {
    auto* record = static_cast<THREADCALLBACK_ARGS*>(parameter);
    const TransferResult result = RunTransfer(*record);  // the local file is closed on return
    record->remoteFile.reset();
    // A cancelled record stays in the active list until the client's Close releases it.
    if (result.end == TransferEnd::kCancelled) return 0;

    const HWND window = record->window;
    record->owner->ReleaseTransfer(record);
    if (result.end == TransferEnd::kFailed)
        Notify(window, TRANSFER_FAILED, 0);
    else
        Notify(window, TRANSFER_DONE, static_cast<LPARAM>(result.total));
    return 0;
}

}  // namespace svt
