// The HTTP download job: remote names are appended to the server text, a URL.
#pragma once

#include <memory>

#include "download/download.h"
#include "download/http_client.h"

namespace svt {

// A CDownload that owns one HTTPClient for its whole life and turns each remote name into a URL by
// appending it to the server text.
class CHTTPDownload : public CDownload {
  public:
    CHTTPDownload();
    ~CHTTPDownload() override;

    bool Initialize(HWND window, std::string server) override;
    bool Connect() override;
    void StopAll() override;
    void Cancel(const std::string& localPath) override;
    bool Download(const std::string& remote, const std::string& local, bool async) override;
    bool DownloadObserved(const std::string& remote, const std::string& local,
                          std::shared_ptr<TransferObserver> observer, bool resumable) override;
    std::uint32_t QueryFileSize(const std::string& remote, const std::string& local,
                                UpdateFileInfo* item) override;
    std::shared_ptr<PendingFetch> StartFetch(const std::string& remote,
                                             const std::string& local) override;
    bool StartBatch(const std::vector<std::pair<std::string, std::string>>& files) override;
    std::shared_ptr<PendingSizes> StartSizeQuery(const std::vector<std::string>& remotes) override;
    // Reports the client's last recorded failure, for example from QuerySize.
    RequestFailure LastFailure() const override { return client_->LastFailure(); }
    // Applies to requests started after the call; records copy the limit when they are made.
    void SetStallLimit(DWORD ms) override { client_->SetStallLimit(ms); }
    void SetRetryPolicy(int, DWORD) override {}

    // The address a remote name is fetched from.
    std::string UrlFor(const std::string& remote) const;
    // Always valid: the constructor creates the client and nothing here resets it.
    HTTPClient& client() { return *client_; }

  private:
    std::unique_ptr<HTTPClient> client_;
};

}  // namespace svt
