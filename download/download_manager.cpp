#include "download/download_manager.h"

#include "download/ftp_download.h"
#include "download/http_download.h"

namespace svt {
namespace {

constexpr std::string_view kScheme = "http://";
constexpr std::string_view kBaseFolder = "/svtpatch";
constexpr std::string_view kFilesFolder = "/sorvanta/";

bool IsServerAddress(std::string_view address) {
    return address.starts_with(kScheme) && address.ends_with(kFilesFolder);
}

}  // namespace

void DownloadManager::SetUpStartState(HWND mainWindow, std::string_view host) {
    window = mainWindow;
    baseAddress = std::string(host) + std::string(kBaseFolder);
    transport = Transport::Ftp;
    currentJob = std::make_unique<CFTPDownload>();
    currentJob->Initialize(window, baseAddress);
}

bool DownloadManager::SwitchProtocol() {
    currentJob.reset();
    transport = transport == Transport::Http ? Transport::Ftp : Transport::Http;
    if (transport == Transport::Ftp)
        currentJob = std::make_unique<CFTPDownload>();
    else
        currentJob = std::make_unique<CHTTPDownload>();
    // Wrapping again would nest the address ("http://http://..."); the FTP job takes its host.
    if (!IsServerAddress(baseAddress))
        baseAddress = std::string(kScheme) + baseAddress + std::string(kFilesFolder);
    currentJob->Initialize(window, baseAddress);
    return currentJob->Connect();
}

bool DownloadManager::Download(const std::string& remote, const std::string& local, bool async) {
    return currentJob && currentJob->Download(remote, local, async);
}

bool DownloadManager::DownloadObserved(const std::string& remote, const std::string& local,
                                       std::shared_ptr<TransferObserver> observer) {
    return currentJob && currentJob->DownloadObserved(remote, local, std::move(observer));
}

std::uint32_t DownloadManager::QueryFileSize(const std::string& remote, const std::string& local,
                                             UpdateFileInfo* item) {
    return currentJob ? currentJob->QueryFileSize(remote, local, item) : 0;
}

}  // namespace svt
