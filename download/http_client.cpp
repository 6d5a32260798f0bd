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

bool HTTPClient::StartTransfer(const std::string& url, const std::string& localPath, HWND window,
                               std::shared_ptr<TransferObserver> observer) {
    if (!connected()) return false;
    HttpResponse response = OpenFreshUrl(session_.get(), url, stallLimitMs());
    if (!response) return false;
    auto record = NewTransferRecord();
    if (!record) return false;
    record->remote = url;
    record->localPath = localPath;
    record->expectedSize = ResponseContentLength(response.request.get());
    record->window = window;
    record->remoteConnection = std::move(response.connection);
    record->remoteFile = std::move(response.request);
    record->chunkSize = kChunkSize;
    record->createFolders = true;
    record->observer = std::move(observer);
    return StartWorker(std::move(record));
}

bool HTTPClient::StartBatch(std::vector<BatchItem> items, HWND window) {
    if (!connected() || items.empty()) return false;
    auto record = NewTransferRecord();
    if (!record) return false;
    record->remote = items.front().url;
    record->localPath = items.front().localPath;
    record->window = window;
    record->chunkSize = kChunkSize;
    record->createFolders = true;
    record->session = session_.get();
    record->stallLimitMs = stallLimitMs();
    record->batch = std::move(items);
    return StartWorker(std::move(record));
}

bool HTTPClient::FetchNow(const std::string& url, const std::string& localPath) {
    const std::shared_ptr<PendingFetch> fetch = StartFetch(url, localPath);
    WaitForSingleObject(fetch->EndEvent(), INFINITE);
    SetLastError(fetch->Error());
    return fetch->Fetched();
}

std::shared_ptr<PendingFetch> HTTPClient::StartFetch(const std::string& url,
                                                     const std::string& localPath) {
    if (!connected()) return PendingFetch::Finished(false, ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    return PendingFetch::Start(url, localPath, stallLimitMs());
}

std::uint32_t HTTPClient::QuerySize(const std::string& url, UpdateFileInfo* item) {
    if (!connected()) return 0;
    const auto size = QueryRemoteSize(session_.get(), url, stallLimitMs());
    if (!size) return 0;
    if (item) item->size = *size;
    return *size;
}

}  // namespace svt
