// The FTP download job: files below the folder "SORVANTA" of the server, fixed account.
#pragma once

#include <memory>

#include "download/download.h"
#include "download/ftp_client.h"

namespace svt {

class CFTPDownload : public CDownload {
  public:
    static constexpr char kUser[] = "r5fjykhiab";
    static constexpr char kPassword[] = "!k4mirelant!";
    static constexpr char kRootFolder[] = "/SORVANTA";

    CFTPDownload();
    ~CFTPDownload() override;

    // Also sets the account and creates the client.
    bool Initialize(HWND window, std::string server) override;
    // Starts from a clean client (transfers cancelled, connection dropped), then logs in to the
    // server text's host and port.
    bool Connect() override;
    void StopAll() override;
    void Cancel(const std::string& localPath) override;
    // Remote names are looked up below "/SORVANTA", with "/" or "\" between folder names.
    bool Download(const std::string& remote, const std::string& local, bool async) override;
    bool DownloadObserved(const std::string& remote, const std::string& local,
                          std::shared_ptr<TransferObserver> observer, bool resumable) override;
    // Also stores the name, the remote folder and the local path into the item; a name that is
    // not listed gives 0 and leaves the item's size as it was.
    std::uint32_t QueryFileSize(const std::string& remote, const std::string& local,
                                UpdateFileInfo* item) override;
    void SetStallLimit(DWORD ms) override;
    void SetRetryPolicy(int, DWORD) override {}

    FTPClient* client() { return client_.get(); }
    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }

  private:
    // Makes "/SORVANTA" and then the folder the current folder; failures leave the lookup in
    // whatever folder is current.
    void EnterRemoteFolder(const std::string& folder);

    std::string user_;
    std::string password_;
    std::unique_ptr<FTPClient> client_;
};

}  // namespace svt
