#include "download/transfer_worker.h"

#include <memory>
#include <optional>
#include <vector>

#include "download/http_request.h"
#include "download/transfer_client.h"
#include "download/transfer_notify.h"
#include "framework/folder_path.h"
#include "framework/relative_path.h"
#include "framework/staged_file.h"

namespace svt {
namespace {

enum class TransferEnd { kDone, kCancelled, kFailed };

struct TransferResult {
    TransferEnd end;
    std::uint32_t total;
};

// The file that will take the body, beside its target; none when the target cannot be
// written (a refused path, a folder that cannot be made, a folder in the target's place).
std::optional<std::wstring> PrepareTarget(const THREADCALLBACK_ARGS& record,
                                          const std::string& localPath) {
    const std::wstring root = FullFolderPath(record.baseFolder);
    // The file check names its files from the game folder's root ("\DATA\a.bin").
    const std::optional<RelativePath> relative = RelativePath::ParseRooted(localPath);
    const std::optional<std::wstring> target = relative ? relative->Below(root) : std::nullopt;
    if (!target) return std::nullopt;
    if (record.createFolders) {
        // A folder that cannot be made shows when the stage is created.
        KnownFolders known;
        CreateFoldersFor(root, *target, known);
    }
    const DWORD attributes = GetFileAttributesW(target->c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    return target;
}

// Stages go into the game folder's root, where the start's sweep looks, whatever folder the file
// goes to. A target whose folder is not there is staged beside it, where the stage cannot be made
// either: the transfer is refused before anything is fetched.
std::wstring StageFolderFor(const std::wstring& target, const THREADCALLBACK_ARGS& record) {
    const std::wstring folder = target.substr(0, target.find_last_of(L"\\/"));
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    const bool there =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    return there ? FullFolderPath(record.baseFolder) : std::wstring();
}

bool CancelRequested(const THREADCALLBACK_ARGS& record) {
    return WaitForSingleObject(record.cancelEvent.get(), 0) == WAIT_OBJECT_0;
}

TransferResult CopyBody(THREADCALLBACK_ARGS& record, StagedFile& staged,
                        std::vector<char>& buffer) {
    std::uint32_t total = 0;
    // The stage is always a new file: what an observer saw of another attempt does not count.
    if (record.observer) record.observer->Restart();
    if (record.expectedSize == 0u) return {TransferEnd::kDone, 0};
    for (;;) {
        if (CancelRequested(record)) return {TransferEnd::kCancelled, total};
        DWORD read = 0;
        // Fails when nothing arrives for the stall limit; what it did read then is dropped.
        if (!InternetReadFile(record.remoteFile.get(), buffer.data(),
                              static_cast<DWORD>(buffer.size()), &read)) {
            record.failure = RequestFailure::LastError();
            return {TransferEnd::kFailed, total};
        }
        // The end of the body: complete only when no length was promised.
        if (read == 0) {
            if (!record.expectedSize) return {TransferEnd::kDone, total};
            record.failure = RequestFailure::Of(RequestFailure::Kind::kBodyCut);
            return {TransferEnd::kFailed, total};
        }
        if (!staged.Write(buffer.data(), read)) {
            record.failure = RequestFailure::LastError();
            return {TransferEnd::kFailed, total};
        }
        if (record.observer) record.observer->Written(buffer.data(), read);
        // Ended for the window by a cancel that did not wait for this read.
        if (!record.Post(TRANSFER_PROGRESS, static_cast<LPARAM>(read)))
            return {TransferEnd::kCancelled, total};
        total += read;
        if (record.expectedSize && total >= *record.expectedSize)
            return {TransferEnd::kDone, total};
    }
}

// Puts the file in place and releases the record before the last message, unless a cancel
// ended the transfer first: then the client may be gone and the old file stays.
void Finish(THREADCALLBACK_ARGS& record, WPARAM code, LPARAM value, StagedFile* staged) {
    record.PostEnd(code, value, [&](WPARAM& endCode, LPARAM& endValue) {
        if (staged && !staged->Commit()) {
            record.failure = RequestFailure::LastError();
            endCode = TRANSFER_FAILED;
            endValue = 0;
        }
        if (record.failure) record.owner->NoteFailure(record.failure);
        record.owner->ReleaseTransfer(&record);
    });
}

// Ends a batch's file that arrived whole without ending the batch. False when the batch ends
// here after all (a cancel came first, or the file could not be put in place).
bool FinishBatchFile(THREADCALLBACK_ARGS& record, std::uint32_t total, StagedFile& staged) {
    bool ends = false;
    const bool posted = record.PostFileEnd(TRANSFER_DONE, static_cast<LPARAM>(total),
                                           [&](WPARAM& code, LPARAM& value) {
                                               if (staged.Commit()) return false;
                                               record.failure = RequestFailure::LastError();
                                               record.owner->NoteFailure(record.failure);
                                               code = TRANSFER_FAILED;
                                               value = 0;
                                               record.owner->ReleaseTransfer(&record);
                                               return ends = true;
                                           });
    return posted && !ends;
}

// One file into its local path from the record's open request. True when the record goes on
// with a further file of its batch; false once its last message is posted.
bool RunTransfer(THREADCALLBACK_ARGS& record, const std::string& localPath, bool last,
                 std::vector<char>& buffer) {
    const std::optional<std::wstring> target = PrepareTarget(record, localPath);
    std::optional<StagedFile> staged;
    if (target) staged.emplace(*target, StageFolderFor(*target, record));
    if (!staged || !staged->ok()) {
        staged.reset();
        record.Post(TRANSFER_FILE_ERROR, 0);
        Finish(record, TRANSFER_DONE, 0, nullptr);
        return false;
    }
    record.SetStage(staged->path());
    const TransferResult result = CopyBody(record, *staged, buffer);
    record.remoteFile.reset();
    record.remoteConnection.reset();
    // Nothing of an incomplete transfer is left once the window hears of its end.
    if (result.end != TransferEnd::kDone) staged.reset();
    if (result.end == TransferEnd::kDone && !last)
        return FinishBatchFile(record, result.total, *staged);
    switch (result.end) {
        case TransferEnd::kCancelled:
            // The record stays in the active list until the client's Close releases it.
            record.PostEnd(TRANSFER_CANCELLED, 0);
            break;
        case TransferEnd::kFailed:
            Finish(record, TRANSFER_FAILED, 0, nullptr);
            break;
        case TransferEnd::kDone:
            Finish(record, TRANSFER_DONE, static_cast<LPARAM>(result.total), &*staged);
            break;
    }
    return false;
}

// The batch's files back to back on this one worker: no thread and no trip through the window
// between two files. Each request goes out only when the previous file is in place, and here,
// not on the thread that started the transfer: connecting and waiting for the headers may take
// up to the stall limit, through every redirect.
void RunBatch(THREADCALLBACK_ARGS& record, std::vector<char>& buffer) {
    // Kept alive from one file to the next; closed when the batch ends.
    KeptConnection connection;
    for (std::size_t i = 0; i < record.batch.size(); ++i) {
        const BatchItem& item = record.batch[i];
        if (CancelRequested(record)) {
            record.PostEnd(TRANSFER_CANCELLED, 0);
            return;
        }
        HttpResponse response = SendFreshRequest(record.session.get(), L"GET", item.url,
                                                 record.stallLimitMs, {}, &connection);
        if (!response.succeeded()) {
            record.failure = response ? RequestFailure::Status(response.status) : response.failure;
            // The server's answer tells the run's log why (0: no answer at all).
            Finish(record, TRANSFER_NOT_STARTED, static_cast<LPARAM>(response.status), nullptr);
            return;
        }
        record.expectedSize = ResponseContentLength(response.request.get());
        record.remoteConnection = std::move(response.connection);
        record.remoteFile = std::move(response.request);
        if (!RunTransfer(record, item.localPath, i + 1 == record.batch.size(), buffer)) return;
    }
}

}  // namespace

DWORD WINAPI TransferWorker(void* parameter) {
    // The worker's share of the record: it may outlive the client that started it.
    const std::unique_ptr<std::shared_ptr<THREADCALLBACK_ARGS>> share(
        static_cast<std::shared_ptr<THREADCALLBACK_ARGS>*>(parameter));
    THREADCALLBACK_ARGS& record = **share;
    std::vector<char> buffer(record.chunkSize);
    // A transfer whose request its starter opened (FTP) has no batch.
    if (record.batch.empty())
        RunTransfer(record, record.localPath, true, buffer);
    else
        RunBatch(record, buffer);
    return 0;
}

}  // namespace svt
