/*
 * Implements the HTTP side of the transfer client. Connect only checks that the server text is a
 * URL and makes a connection handle that marks the client connected. The actual requests run on
 * worker threads with sessions of their own. Single transfers and batches share NewBatchRecord, so
 * one file is a batch of one. Fetches and size queries hand back pending objects that the caller
 * can wait on.
 */
#include "download/http_client.h"

#include "download/http_request.h"
#include "download/remote_size.h"
#include "framework/text.h"

namespace svt {
namespace {

constexpr DWORD_PTR kRequestContext = 1;

struct UrlServer {
    std::wstring host;
    INTERNET_PORT port = 0;
};

bool CrackServer(const std::string& url, UrlServer& server) {
    const std::wstring wide = Widen(url);
    wchar_t host[INTERNET_MAX_HOST_NAME_LENGTH + 1] = {};
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof(parts);
    parts.lpszHostName = host;
    parts.dwHostNameLength = INTERNET_MAX_HOST_NAME_LENGTH;
    // The URL's length is passed explicitly, and only the host name is asked for, into a buffer
    // one character longer than its stated length.
    if (!InternetCrackUrlW(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) return false;
    if (parts.dwHostNameLength == 0) return false;
    server.host.assign(host, parts.dwHostNameLength);
    server.port = parts.nPort;
    return true;
}

}  // namespace

bool HTTPClient::Connect(const std::string& server, const std::string&, const std::string&) {
    UrlServer target;
    if (connected() || !session_ || !CrackServer(server, target)) return false;
    // Sends nothing; the handle only marks the client as connected.
    connection_.reset(InternetConnectW(session_.get(), target.host.c_str(), target.port, nullptr,
                                       nullptr, INTERNET_SERVICE_HTTP, 0, kRequestContext));
    return connected();
}

std::unique_ptr<THREADCALLBACK_ARGS> HTTPClient::NewBatchRecord(std::vector<BatchItem> items,
                                                                HWND window) {
    // items must not be empty: the record takes its remote and local path from the first item,
    // which is also the path Cancel matches for the batch.
    auto record = NewTransferRecord();
    if (!record) return nullptr;
    record->remote = items.front().url;
    record->localPath = items.front().localPath;
    record->window = window;
    record->chunkSize = kChunkSize;
    record->createFolders = true;
    record->session = OpenInternetSession();
    // The stall limit is copied now, so a later SetStallLimit leaves a started transfer unchanged.
    record->stallLimitMs = stallLimitMs();
    ApplyRetryPolicy(*record);
    record->batch = std::move(items);
    return record;
}

bool HTTPClient::StartTransfer(const std::string& url, const std::string& localPath, HWND window,
                               std::shared_ptr<TransferObserver> observer, bool resumable) {
    if (!connected()) return false;
    // A batch of one: the worker opens the request, so the caller never waits on the server.
    auto record = NewBatchRecord({{url, localPath}}, window);
    if (!record) return false;
    record->observer = std::move(observer);
    record->resumable = resumable;
    return StartWorker(std::move(record));
}

bool HTTPClient::StartBatch(std::vector<BatchItem> items, HWND window) {
    if (!connected() || items.empty()) return false;
    auto record = NewBatchRecord(std::move(items), window);
    return record && StartWorker(std::move(record));
}

bool HTTPClient::FetchNow(const std::string& url, const std::string& localPath) {
    const std::shared_ptr<PendingFetch> fetch = StartFetch(url, localPath);
    // The wait has no timeout, and the caller blocks until the fetch ends. Copying the fetch's
    // error into the thread's last error lets callers read it with GetLastError.
    WaitForSingleObject(fetch->EndEvent(), INFINITE);
    SetLastError(fetch->Error());
    return fetch->Fetched();
}

std::shared_ptr<PendingSizes> HTTPClient::StartSizeQuery(std::vector<std::string> urls) {
    if (!connected())
        return PendingSizes::Finished(
            {{std::nullopt, RequestFailure::System(ERROR_INTERNET_INCORRECT_HANDLE_STATE)}});
    return PendingSizes::Start(std::move(urls), stallLimitMs());
}

std::shared_ptr<PendingFetch> HTTPClient::StartFetch(const std::string& url,
                                                     const std::string& localPath) {
    if (!connected()) return PendingFetch::Finished(false, ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    return PendingFetch::Start(url, localPath, stallLimitMs());
}

std::uint32_t HTTPClient::QuerySize(const std::string& url, UpdateFileInfo* item) {
    if (!connected()) return 0;
    RequestFailure failure;
    const auto size = QueryRemoteSize(session_.get(), url, stallLimitMs(), &failure);
    if (!size) {
        // Kept so that LastFailure can report why the size was missing.
        NoteFailure(failure);
        return 0;
    }
    if (item) item->size = *size;
    return *size;
}

}  // namespace svt
