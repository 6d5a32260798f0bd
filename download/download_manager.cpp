/*
 * Keeps one transport job at a time and forwards each download call to it. SetUpStartState records
 * the window and server and creates an unconnected FTP job on the address text plus "/svtpatch";
 * SwitchProtocol then replaces that job by one of the other transport, initialised with the HTTP
 * files folder, and connects it. A job gets the manager's stall limit and retry policy only when
 * it is created, so later changes to those fields reach only jobs created afterwards. Without a
 * job, each forwarding method reports failure: false, 0 or ERROR_INVALID_HANDLE.
 */
#include "download/download_manager.h"

#include "download/ftp_download.h"
#include "download/http_download.h"
#include "download/remote_name.h"

namespace svt {
namespace {

constexpr std::string_view kBaseFolder = "/svtpatch";
constexpr std::string_view kFilesFolder = "/svtpatch/sorvanta/";

}  // namespace

// The text overload parses first and hands a valid address to the other overload, so both paths
// set up the same state.
void DownloadManager::SetUpStartState(HWND mainWindow, std::string_view host) {
    if (const std::optional<ServerAddress> parsed = ServerAddress::Parse(host)) {
        SetUpStartState(mainWindow, *parsed);
        return;
    }
    // A malformed address leaves the manager without a job: the run cannot connect.
    window = mainWindow;
    // Clearing server as well as the job makes a later SwitchProtocol return false instead of
    // building a job without an address.
    server.reset();
    baseAddress.clear();
    currentJob.reset();
}

void DownloadManager::SetUpStartState(HWND mainWindow, const ServerAddress& patchServer) {
    window = mainWindow;
    server = patchServer;
    // The base address is the address's text form followed by "/svtpatch"; SwitchProtocol
    // overwrites it with the HTTP files URL.
    baseAddress = patchServer.Text() + std::string(kBaseFolder);
    transport = Transport::Ftp;
    currentJob = std::make_unique<CFTPDownload>();
    currentJob->Initialize(window, baseAddress);
    currentJob->SetStallLimit(stallLimitMs);
    currentJob->SetRetryPolicy(retryAttempts, retryPauseMs);
}

bool DownloadManager::SwitchProtocol() {
    if (!server) return false;
    // The old job is destroyed before the new one is created, so the two never exist together.
    currentJob.reset();
    // Toggles: after set-up (FTP) the first call makes an HTTP job, and a second call goes back to
    // FTP, each time with the HTTP files URL.
    transport = transport == Transport::Http ? Transport::Ftp : Transport::Http;
    if (transport == Transport::Ftp)
        currentJob = std::make_unique<CFTPDownload>();
    else
        currentJob = std::make_unique<CHTTPDownload>();
    // Either job takes the HTTP address from here on; the FTP job takes its host.
    baseAddress = server->HttpUrl(kFilesFolder);
    currentJob->Initialize(window, baseAddress);
    currentJob->SetStallLimit(stallLimitMs);
    currentJob->SetRetryPolicy(retryAttempts, retryPauseMs);
    // On a failed Connect the new job stays current and unconnected, and the transport is already
    // switched, so calling again switches back.
    return currentJob->Connect();
}

bool DownloadManager::Download(const std::string& remote, const std::string& local, bool async) {
    return currentJob && currentJob->Download(remote, local, async);
}

bool DownloadManager::DownloadObserved(const std::string& remote, const std::string& local,
                                       std::shared_ptr<TransferObserver> observer, bool resumable) {
    return currentJob &&
           currentJob->DownloadObserved(remote, local, std::move(observer), resumable);
}

std::uint32_t DownloadManager::QueryFileSize(const std::string& remote, const std::string& local,
                                             UpdateFileInfo* item) {
    // 0 here is the same value a job returns for an unknown size, so callers cannot tell "no job"
    // from "size unknown".
    return currentJob ? currentJob->QueryFileSize(remote, local, item) : 0;
}

std::shared_ptr<PendingSizes> DownloadManager::StartSizeQuery(
    const std::vector<std::string>& remotes) {
    // Without a job, the result is an already finished query with a single failed answer, matching
    // the job's own early stop at its first failure.
    if (!currentJob)
        return PendingSizes::Finished(
            {{std::nullopt, RequestFailure::System(ERROR_INVALID_HANDLE)}});
    return currentJob->StartSizeQuery(remotes);
}

RequestFailure DownloadManager::LastFailure() const {
    return currentJob ? currentJob->LastFailure() : RequestFailure::System(ERROR_INVALID_HANDLE);
}

std::shared_ptr<PendingFetch> DownloadManager::StartFetch(const std::string& remote,
                                                          const std::string& local) {
    // Without a job, the result is an already ended fetch that failed with ERROR_INVALID_HANDLE,
    // so callers wait on it as on any other fetch.
    if (!currentJob) return PendingFetch::Finished(false, ERROR_INVALID_HANDLE);
    return currentJob->StartFetch(remote, local);
}

// Static, so a URL can be built from any server address without a manager: the files folder that
// SwitchProtocol gives jobs, followed by the name converted by RemoteNameToUrlPath.
std::string DownloadManager::HttpFileUrl(const ServerAddress& server, std::string_view remote) {
    return server.HttpUrl(kFilesFolder) + RemoteNameToUrlPath(remote);
}

}  // namespace svt
