#include "download/pending_fetch.h"

#include <cstdint>
#include <optional>

#include "download/http_request.h"
#include "download/inet_handle.h"
#include "download/transfer_client.h"
#include "framework/staged_file.h"
#include "framework/text.h"

namespace svt {
namespace {

constexpr std::size_t kChunkSize = 1024000;

std::wstring FullPath(const std::string& path) {
    const std::wstring wide = Widen(path);
    const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) return wide;
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
    full.resize(written < length ? written : 0);
    return full.empty() ? wide : full;
}

DWORD WINAPI FetchWorker(void* parameter) {
    const std::unique_ptr<std::shared_ptr<PendingFetch>> share(
        static_cast<std::shared_ptr<PendingFetch>*>(parameter));
    (*share)->Run();
    return 0;
}

RequestFailure LastErrorOr(DWORD fallback) {
    const DWORD error = GetLastError();
    return RequestFailure::System(error ? error : fallback);
}

}  // namespace

PendingFetch::PendingFetch() : ended_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

std::shared_ptr<PendingFetch> PendingFetch::Start(const std::string& url, const std::string& local,
                                                  DWORD stallLimitMs) {
    std::shared_ptr<PendingFetch> fetch(new PendingFetch);
    if (!fetch->ended_) return Finished(false, LastErrorOr(ERROR_NOT_ENOUGH_MEMORY).code);
    fetch->url_ = url;
    fetch->target_ = FullPath(local);
    fetch->stallLimitMs_ = stallLimitMs;
    auto* share = new std::shared_ptr<PendingFetch>(fetch);
    const KernelHandle worker(CreateThread(nullptr, 0, &FetchWorker, share, 0, nullptr));
    if (!worker) {
        const DWORD error = LastErrorOr(ERROR_NOT_ENOUGH_MEMORY).code;
        delete share;
        return Finished(false, error);
    }
    return fetch;
}

std::shared_ptr<PendingFetch> PendingFetch::Finished(bool fetched, DWORD error) {
    std::shared_ptr<PendingFetch> fetch(new PendingFetch);
    fetch->fetched_ = fetched;
    fetch->error_ = fetched ? 0 : error;
    if (!fetched) fetch->failure_ = RequestFailure::System(error);
    fetch->MarkEnded();
    return fetch;
}

bool PendingFetch::Fetched() const {
    std::lock_guard guard(lock_);
    return fetched_;
}

bool PendingFetch::Cancelled() const {
    std::lock_guard guard(lock_);
    return cancelled_;
}

DWORD PendingFetch::Error() const {
    std::lock_guard guard(lock_);
    return error_;
}

RequestFailure PendingFetch::Failure() const {
    std::lock_guard guard(lock_);
    return failure_;
}

DWORD PendingFetch::HttpStatus() const {
    std::lock_guard guard(lock_);
    return httpStatus_;
}

void PendingFetch::Cancel() {
    std::lock_guard guard(lock_);
    if (Ended()) return;
    cancelled_ = true;
    error_ = ERROR_CANCELLED;
    failure_ = RequestFailure::Of(RequestFailure::Kind::kCancelled);
    // Opened for sharing on delete: it goes now, or when the worker closes it.
    if (!stage_.empty()) DeleteFileW(stage_.c_str());
    MarkEnded();
}

void PendingFetch::MarkEnded() {
    endedFlag_ = true;
    if (ended_) SetEvent(ended_.get());
}

bool PendingFetch::SetStage(const std::wstring& path) {
    std::lock_guard guard(lock_);
    if (cancelled_) return false;
    stage_ = path;
    return true;
}

template <typename Commit>
bool PendingFetch::End(Commit commit) {
    std::lock_guard guard(lock_);
    if (cancelled_) return false;
    fetched_ = commit();
    if (!fetched_ && !failure_) failure_ = LastErrorOr(ERROR_WRITE_FAULT);
    error_ = fetched_ ? 0 : failure_.Win32Error();
    MarkEnded();
    return true;
}

void PendingFetch::Run() {
    // Made when the first bytes arrive: a server that stalls before the body leaves no file
    // behind while the worker waits.
    std::optional<StagedFile> staged;
    const auto fail = [this, &staged](RequestFailure failure) {
        // The stage goes before the end is told: whoever waits for it finds nothing left.
        staged.reset();
        End([this, failure] {
            failure_ = failure;
            return false;
        });
    };
    const InetHandle session = OpenInternetSession();
    if (!session) return fail(LastErrorOr(ERROR_INTERNET_INTERNAL_ERROR));
    const HttpResponse response = SendFreshRequest(session.get(), L"GET", url_, stallLimitMs_);
    if (!response) return fail(response.failure);
    // An error page is never taken for the file; its status tells the caller why.
    if (!response.succeeded()) {
        {
            std::lock_guard guard(lock_);
            httpStatus_ = response.status;
        }
        return fail(RequestFailure::Status(response.status));
    }
    const auto expected = ResponseContentLength(response.request.get());
    const auto stage = [&] {
        if (!staged) staged.emplace(target_);
        return staged->ok() && SetStage(staged->path());
    };

    // Left uninitialised: the system gives a block this large pages of its own, and only those
    // the body reaches are ever touched; the run's small files cost a few of them, not all.
    const std::unique_ptr<char[]> buffer(new char[kChunkSize]);
    std::uint64_t total = 0;
    for (;;) {
        DWORD read = 0;
        // Fails when nothing arrives for the stall limit.
        if (!InternetReadFile(response.request.get(), buffer.get(), static_cast<DWORD>(kChunkSize),
                              &read))
            return fail(LastErrorOr(ERROR_INTERNET_TIMEOUT));
        if (read == 0) break;
        if (!stage()) return fail(LastErrorOr(ERROR_CANCELLED));
        if (!staged->Write(buffer.get(), read)) return fail(LastErrorOr(ERROR_WRITE_FAULT));
        total += read;
    }
    // A body that ended before its announced length is no file.
    if (expected && total != *expected)
        return fail(RequestFailure::Of(RequestFailure::Kind::kBodyCut));
    if (!stage()) return fail(LastErrorOr(ERROR_CANCELLED));
    End([&staged] { return staged->Commit(); });
}

}  // namespace svt
