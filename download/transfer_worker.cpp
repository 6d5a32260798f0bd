#include "download/transfer_worker.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "download/http_body.h"
#include "download/http_request.h"
#include "download/transfer_file.h"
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

// A kill or a power cut loses what arrived since the partial was last written through: a MiB, or
// on a link fast enough to bring more, what it brings in a fortieth of a second on average; and
// on a slow link no more than a few seconds' worth. Each write-through waits for the disk: one per
// MiB would cost a fast line a fifth of its speed, for bytes it fetches again in no time.
constexpr std::uint32_t kDurableEvery = 1024 * 1024;
constexpr std::uint64_t kDurableSecondFraction = 40;
constexpr ULONGLONG kDurableEveryMs = 5000;

// Whether the bytes not yet written through are due, from the attempt's average rate (an average,
// since a rate-limited server sends in bursts) and the time since the last write-through.
bool DurableDue(std::uint64_t pending, std::uint64_t copied, ULONGLONG elapsedMs,
                ULONGLONG sinceLastMs) {
    if (pending == 0) return false;
    if (sinceLastMs >= kDurableEveryMs) return true;
    const std::uint64_t perSecond = elapsedMs == 0 ? 0 : copied * 1000 / elapsedMs;
    return pending >= std::max<std::uint64_t>(kDurableEvery, perSecond / kDurableSecondFraction);
}

enum class FileEnd { kDone, kCancelled, kFailed, kNotStarted, kFileError };

// The notifications of one file across its attempts: the bars see each byte once, never one
// twice and never one taken back.
class FileProgress {
  public:
    FileProgress(THREADCALLBACK_ARGS& record, TransferFile& file) : record_(record), file_(file) {}

    // The file restarts from its first byte: the observer forgets what it saw.
    bool StartOver() {
        if (!file_.Restart()) return false;
        observed_ = 0;
        if (record_.observer) record_.observer->Restart();
        return true;
    }
    // The server continues the held bytes: the bars and the observer get what they lack of them.
    bool Continue(std::vector<char>& buffer) {
        const std::uint32_t held = file_.size();
        if (record_.observer && observed_ < held) {
            // Kept from an earlier run: read back once, from the first byte.
            record_.observer->Restart();
            if (!file_.ReadBack(*record_.observer, held, buffer)) return false;
            observed_ = held;
        }
        if (held > posted_) {
            if (!record_.Post(TRANSFER_RESUMED, static_cast<LPARAM>(held - posted_))) return true;
            posted_ = held;
        }
        return true;
    }
    // False once a cancel that did not wait for the worker has ended the transfer.
    bool Written(const char* data, DWORD size) {
        if (record_.observer) record_.observer->Written(data, size);
        observed_ = file_.size();
        if (file_.size() <= posted_) return true;
        const LPARAM fresh = static_cast<LPARAM>(file_.size() - posted_);
        posted_ = file_.size();
        return record_.Post(TRANSFER_PROGRESS, fresh);
    }
    bool anyPosted() const { return posted_ > 0; }

  private:
    THREADCALLBACK_ARGS& record_;
    TransferFile& file_;
    std::uint32_t posted_ = 0;
    std::uint32_t observed_ = 0;
};

enum class BodyEnd { kDone, kCancelled, kNetworkFailed, kWriteFailed, kOffsetRefuted };

// A body that was to start at the offset has its full size: it must end here, or the server sent
// more than the rest of the file (it started from the first byte after all).
BodyEnd CheckBodyEnds(THREADCALLBACK_ARGS& record, std::vector<char>& buffer) {
    DWORD read = 0;
    if (!InternetReadFile(record.remoteFile.get(), buffer.data(), static_cast<DWORD>(buffer.size()),
                          &read)) {
        record.failure = RequestFailure::LastError();
        return BodyEnd::kNetworkFailed;
    }
    return read == 0 ? BodyEnd::kDone : BodyEnd::kOffsetRefuted;
}

// A synchronous read waits until it has all it asked for. On a slow link a chunk asked for in one
// read would hold the bars, and what a kill keeps, for as long as it takes to come; so the body is
// read in pieces that grow while they come at once and shrink when they keep the bars waiting.
constexpr DWORD kFirstPiece = 64 * 1024;
constexpr DWORD kLeastPiece = 16 * 1024;
constexpr ULONGLONG kQuickReadMs = 50;
// A chunk is handed on once it has been filling this long: on a slow link the bars move about this
// often, on a fast one the chunk fills first and bounds the message rate.
constexpr ULONGLONG kHandOnMs = 250;

class PieceSize {
  public:
    explicit PieceSize(DWORD most) : most_(most), size_(std::min(kFirstPiece, most)) {}
    DWORD Next(DWORD room) const { return std::min(size_, room); }
    void Took(ULONGLONG ms) {
        if (ms < kQuickReadMs)
            size_ = std::min(size_ * 2, most_);
        else if (ms > kHandOnMs)
            size_ = std::max(size_ / 2, std::min(kLeastPiece, most_));
    }

  private:
    DWORD most_;
    DWORD size_;
};

struct Chunk {
    DWORD size = 0;
    bool failed = false;  // the read after the chunk's bytes failed (record.failure says why)
};

// Fills the buffer from the body until it is full, the body ends, a read fails, a cancel comes or
// the hand-on time has passed. A failed read loses only its own piece.
Chunk ReadChunk(THREADCALLBACK_ARGS& record, std::vector<char>& buffer, PieceSize& piece) {
    Chunk chunk;
    const ULONGLONG began = GetTickCount64();
    while (chunk.size < buffer.size()) {
        const DWORD want = piece.Next(static_cast<DWORD>(buffer.size()) - chunk.size);
        const ULONGLONG asked = GetTickCount64();
        DWORD read = 0;
        // Fails when nothing arrives for the stall limit.
        if (!InternetReadFile(record.remoteFile.get(), buffer.data() + chunk.size, want, &read)) {
            record.failure = RequestFailure::LastError();
            chunk.failed = true;
            break;
        }
        const ULONGLONG now = GetTickCount64();
        piece.Took(now - asked);
        chunk.size += read;
        if (read == 0 || now - began >= kHandOnMs || CancelRequested(record)) break;
    }
    return chunk;
}

BodyEnd CopyBody(THREADCALLBACK_ARGS& record, TransferFile& file, FileProgress& progress,
                 const BodyOpen& body, std::vector<char>& buffer) {
    const std::optional<std::uint32_t>& fullSize = body.fullSize;
    const ULONGLONG began = GetTickCount64();
    const std::uint32_t first = file.size();
    PieceSize piece(static_cast<DWORD>(buffer.size()));
    ULONGLONG lastDurable = began;
    for (;;) {
        if (fullSize && file.size() >= *fullSize)
            return body.endProvesOffset ? CheckBodyEnds(record, buffer) : BodyEnd::kDone;
        if (CancelRequested(record)) return BodyEnd::kCancelled;
        const Chunk chunk = ReadChunk(record, buffer, piece);
        // A cancel that came during the chunk ends the transfer before it is shown.
        if (CancelRequested(record)) return BodyEnd::kCancelled;
        DWORD read = chunk.size;
        // The end of the body: complete only when no length was promised.
        if (read == 0) {
            if (chunk.failed) return BodyEnd::kNetworkFailed;
            if (!fullSize) return BodyEnd::kDone;
            record.failure = RequestFailure::Of(RequestFailure::Kind::kBodyCut);
            return BodyEnd::kNetworkFailed;
        }
        // A body longer than its stated length: the rest is not the file's.
        if (fullSize && file.size() + read > *fullSize) {
            if (body.endProvesOffset) return BodyEnd::kOffsetRefuted;
            read = *fullSize - file.size();
        }
        if (!file.Write(buffer.data(), read)) {
            record.failure = RequestFailure::LastError();
            return BodyEnd::kWriteFailed;
        }
        // Ended for the window by a cancel that did not wait for this read.
        if (!progress.Written(buffer.data(), read)) return BodyEnd::kCancelled;
        // What arrived before a failed read is kept for the next attempt; a file that is whole
        // by its stated length needed no more reads.
        if (chunk.failed && !(fullSize && file.size() >= *fullSize && !body.endProvesOffset))
            return BodyEnd::kNetworkFailed;
        const ULONGLONG now = GetTickCount64();
        if (file.resumable() && DurableDue(file.size() - file.durableSize(), file.size() - first,
                                           now - began, now - lastDurable)) {
            file.MakeDurable();
            lastDurable = now;
        }
    }
}

// Waits before the next attempt; false when a cancel came meanwhile.
bool PauseBeforeAttempt(THREADCALLBACK_ARGS& record, int attempt) {
    if (!record.Post(TRANSFER_RETRY, static_cast<LPARAM>(attempt))) return false;
    DWORD pause = record.firstRetryPauseMs;
    for (int i = 2; i < attempt; ++i) pause *= 2;
    return WaitForSingleObject(record.cancelEvent.get(), pause) != WAIT_OBJECT_0;
}

// The attempts at one file: each failure of the network is followed by another attempt, which
// continues the bytes held when the server proves they are the same file's.
FileEnd FetchFile(THREADCALLBACK_ARGS& record, TransferFile& file, const BodyOpener& open,
                  std::vector<char>& buffer, LPARAM& status) {
    FileProgress progress(record, file);
    bool pause = false;
    for (int attempt = 1;; ++attempt) {
        const bool last = attempt > record.extraAttempts;
        if (std::exchange(pause, true) && !PauseBeforeAttempt(record, attempt))
            return FileEnd::kCancelled;
        if (CancelRequested(record)) return FileEnd::kCancelled;
        const BodyOpen body = open(record, {file.size(), file.validator(), file.fullSize()});
        if (!body) {
            record.failure = body.failure;
            status = static_cast<LPARAM>(body.status);
            if (!last && body.failure.IsTransient()) continue;
            return progress.anyPosted() ? FileEnd::kFailed : FileEnd::kNotStarted;
        }
        if (!file.Open()) return FileEnd::kFileError;
        record.SetStage(file.stagePath());
        const bool continues = body.offset > 0 && body.offset == file.size();
        if (!(continues ? progress.Continue(buffer) : progress.StartOver())) {
            record.failure = RequestFailure::LastError();
            return FileEnd::kFailed;
        }
        // A 206 need not repeat the validator that its If-Range was granted on.
        file.SetSource(body.fullSize.value_or(0),
                       continues && body.validator.empty() ? file.validator() : body.validator);
        const BodyEnd end = CopyBody(record, file, progress, body, buffer);
        record.remoteFile.reset();
        record.remoteConnection.reset();
        switch (end) {
            case BodyEnd::kDone:
                return FileEnd::kDone;
            case BodyEnd::kCancelled:
                return FileEnd::kCancelled;
            case BodyEnd::kWriteFailed:
                return FileEnd::kFailed;
            case BodyEnd::kOffsetRefuted:
                // What was appended is not the file's: the file is fetched whole, at once, and
                // without using up an attempt.
                if (!progress.StartOver()) return FileEnd::kFailed;
                --attempt;
                pause = false;
                break;
            case BodyEnd::kNetworkFailed:
                // What arrived is kept for the next attempt, or the next run.
                file.MakeDurable();
                if (last || !record.failure.IsTransient()) return FileEnd::kFailed;
                break;
        }
    }
}

// Puts the file in place (when given) and releases the record before the last message, unless a
// cancel ended the transfer first: then the client may be gone and the old file stays.
void Finish(THREADCALLBACK_ARGS& record, WPARAM code, LPARAM value, TransferFile* file) {
    record.PostEnd(code, value, [&](WPARAM& endCode, LPARAM& endValue) {
        if (file && !file->Commit()) {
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
bool FinishBatchFile(THREADCALLBACK_ARGS& record, TransferFile& file) {
    bool ends = false;
    const bool posted = record.PostFileEnd(TRANSFER_DONE, static_cast<LPARAM>(file.size()),
                                           [&](WPARAM& code, LPARAM& value) {
                                               if (file.Commit()) return false;
                                               record.failure = RequestFailure::LastError();
                                               record.owner->NoteFailure(record.failure);
                                               code = TRANSFER_FAILED;
                                               value = 0;
                                               record.owner->ReleaseTransfer(&record);
                                               return ends = true;
                                           });
    return posted && !ends;
}

// One file into its local path. True when the record goes on with a further file of its batch;
// false once its last message is posted.
bool RunTransfer(THREADCALLBACK_ARGS& record, const std::string& remote,
                 const std::string& localPath, bool last, const BodyOpener& open,
                 std::vector<char>& buffer) {
    const std::optional<std::wstring> target = PrepareTarget(record, localPath);
    std::optional<TransferFile> file;
    if (target)
        file.emplace(*target, StageFolderFor(*target, record), record.resumable, remote, localPath);
    LPARAM status = 0;
    const FileEnd end = file ? FetchFile(record, *file, open, buffer, status) : FileEnd::kFileError;
    record.remoteFile.reset();
    record.remoteConnection.reset();
    if (end == FileEnd::kFileError) {
        file.reset();
        record.Post(TRANSFER_FILE_ERROR, 0);
        Finish(record, TRANSFER_DONE, 0, nullptr);
        return false;
    }
    // Nothing of an incomplete transfer is left once the window hears of its end, except a
    // resumable file's partial and record, written through.
    if (end != FileEnd::kDone) file.reset();
    if (end == FileEnd::kDone && !last) return FinishBatchFile(record, *file);
    switch (end) {
        case FileEnd::kCancelled:
            // The record stays in the active list until the client's Close releases it.
            record.PostEnd(TRANSFER_CANCELLED, 0);
            break;
        case FileEnd::kFailed:
            Finish(record, TRANSFER_FAILED, 0, nullptr);
            break;
        case FileEnd::kNotStarted:
            // The server's answer tells the run's log why (0: no answer at all).
            Finish(record, TRANSFER_NOT_STARTED, status, nullptr);
            break;
        case FileEnd::kDone:
            Finish(record, TRANSFER_DONE, static_cast<LPARAM>(file->size()), &*file);
            break;
        case FileEnd::kFileError:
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
        const BodyOpener open = [&](THREADCALLBACK_ARGS& opening, const HeldBytes& held) {
            return OpenHttpBody(opening, item.url, &connection, held);
        };
        if (!RunTransfer(record, item.url, item.localPath, i + 1 == record.batch.size(), open,
                         buffer))
            return;
    }
}

}  // namespace

DWORD WINAPI TransferWorker(void* parameter) {
    // The worker's share of the record: it may outlive the client that started it.
    const std::unique_ptr<std::shared_ptr<THREADCALLBACK_ARGS>> share(
        static_cast<std::shared_ptr<THREADCALLBACK_ARGS>*>(parameter));
    THREADCALLBACK_ARGS& record = **share;
    std::vector<char> buffer(record.chunkSize);
    // A transfer whose transport opens its bodies itself (FTP) has no batch.
    if (record.batch.empty())
        RunTransfer(record, record.remote, record.localPath, true, record.opener, buffer);
    else
        RunBatch(record, buffer);
    return 0;
}

}  // namespace svt
