/*
 * Adapts the CDownload job interface to an FTPClient with a fixed account. Initialize stores the
 * window, server text and account and creates the client. Connect parses the server text into host
 * and port and logs in. Each transfer or size query first splits the remote name into folder and
 * file name. It then moves the connection into that folder below kRootFolder before handing the
 * bare name to the client.
 */
#include "download/ftp_download.h"

#include "download/ftp_file_find.h"
#include "download/remote_name.h"

namespace svt {

CFTPDownload::CFTPDownload() = default;

CFTPDownload::~CFTPDownload() = default;

bool CFTPDownload::Initialize(HWND window, std::string server) {
    window_ = window;
    server_ = std::move(server);
    user_ = kUser;
    password_ = kPassword;
    // The client exists only after Initialize, so every method before it returns false or 0.
    client_ = std::make_unique<FTPClient>();
    return true;
}

bool CFTPDownload::Connect() {
    if (!client_) return false;
    // Clearing the client first lets Connect be called again after a lost or finished session.
    client_->Close();
    const std::optional<FtpEndpoint> endpoint = ParseFtpServer(server_);
    return endpoint && client_->Connect(endpoint->host, user_, password_, endpoint->port);
}

void CFTPDownload::StopAll() {}

void CFTPDownload::Cancel(const std::string& localPath) {
    if (client_) client_->Cancel(localPath);
}

bool CFTPDownload::Download(const std::string& remote, const std::string& local, bool async) {
    if (!client_) return false;
    const RemotePath path = SplitRemotePath(remote);
    // The folder change happens before StartTransfer, which records the current folder for its
    // worker.
    EnterRemoteFolder(path.folder);
    return async ? client_->StartTransfer(path.name, local, window_)
                 : client_->FetchNow(path.name, local);
}

bool CFTPDownload::DownloadObserved(const std::string& remote, const std::string& local,
                                    std::shared_ptr<TransferObserver> observer, bool) {
    if (!client_) return false;
    const RemotePath path = SplitRemotePath(remote);
    EnterRemoteFolder(path.folder);
    return client_->StartTransfer(path.name, local, window_, std::move(observer));
}

std::uint32_t CFTPDownload::QueryFileSize(const std::string& remote, const std::string& local,
                                          UpdateFileInfo* item) {
    if (!client_) return 0;
    const RemotePath path = SplitRemotePath(remote);
    // The item's name, folder and path are filled before the lookup, so they change even when the
    // file turns out not to be listed.
    if (item) {
        item->name = path.name;
        item->remoteFolder = path.folder;
        item->localPath = local;
    }
    EnterRemoteFolder(path.folder);
    const auto entry = FTPFileFind(client_->connection()).FindRemoteFile(path.name);
    if (!entry) return 0;
    const auto size = static_cast<std::uint32_t>(entry->size);
    if (item) item->size = size;
    return size;
}

void CFTPDownload::EnterRemoteFolder(const std::string& folder) {
    // Going back to the root folder first makes every folder relative to it, whatever folder the
    // last request left current.
    client_->SetCurrentFolder(kRootFolder);
    if (!folder.empty()) client_->SetCurrentFolder(folder);
}

void CFTPDownload::SetStallLimit(DWORD ms) {
    if (client_) client_->SetStallLimit(ms);
}

}  // namespace svt
