/*
 * Adapts the CDownload job interface to an HTTPClient that the constructor creates, so no method
 * checks for a missing client. Each remote name becomes a URL through UrlFor, and then goes to the
 * client's transfer, fetch, batch or size call with the window set by Initialize.
 */
#include "download/http_download.h"

#include "download/remote_name.h"

namespace svt {

CHTTPDownload::CHTTPDownload() : client_(std::make_unique<HTTPClient>()) {}

CHTTPDownload::~CHTTPDownload() = default;

bool CHTTPDownload::Initialize(HWND window, std::string server) {
    window_ = window;
    server_ = std::move(server);
    return true;
}

// The server text must be a URL; user and password are passed empty.
bool CHTTPDownload::Connect() { return client_->Connect(server_, "", ""); }

void CHTTPDownload::StopAll() {}

void CHTTPDownload::Cancel(const std::string& localPath) { client_->Cancel(localPath); }

bool CHTTPDownload::Download(const std::string& remote, const std::string& local, bool async) {
    const std::string url = UrlFor(remote);
    // async chooses between a worker transfer that reports to the window and a blocking fetch that
    // returns only when done.
    return async ? client_->StartTransfer(url, local, window_) : client_->FetchNow(url, local);
}

bool CHTTPDownload::DownloadObserved(const std::string& remote, const std::string& local,
                                     std::shared_ptr<TransferObserver> observer, bool) {
    return client_->StartTransfer(UrlFor(remote), local, window_, std::move(observer));
}

std::uint32_t CHTTPDownload::QueryFileSize(const std::string& remote, const std::string&,
                                           UpdateFileInfo* item) {
    return client_->QuerySize(UrlFor(remote), item);
}

std::shared_ptr<PendingFetch> CHTTPDownload::StartFetch(const std::string& remote,
                                                        const std::string& local) {
    return client_->StartFetch(UrlFor(remote), local);
}

bool CHTTPDownload::StartBatch(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<BatchItem> items;
    items.reserve(files.size());
    // Each pair is read as remote name then local path. The order of the pairs is the order the
    // batch fetches them.
    for (const auto& [remote, local] : files) items.push_back({UrlFor(remote), local});
    return client_->StartBatch(std::move(items), window_);
}

std::shared_ptr<PendingSizes> CHTTPDownload::StartSizeQuery(
    const std::vector<std::string>& remotes) {
    std::vector<std::string> urls;
    urls.reserve(remotes.size());
    for (const std::string& remote : remotes) urls.push_back(UrlFor(remote));
    return client_->StartSizeQuery(std::move(urls));
}

std::string CHTTPDownload::UrlFor(const std::string& remote) const {
    // Plain concatenation: any separator between server and path comes from the server text or
    // from RemoteNameToUrlPath.
    return server_ + RemoteNameToUrlPath(remote);
}

}  // namespace svt
