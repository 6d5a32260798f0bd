// The main window's download manager: owns the current job and switches between transports.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "build_config.h"
#include "download/download.h"
#include "framework/server_address.h"
#include "download/transfer_client.h"

namespace svt {

// The two ways a job reaches the patch server. The values are the numbers older code used.
enum class Transport : std::int32_t { Ftp = 1, Http = 2 };

class DownloadManager {
  public:
    HWND window = nullptr;
    // The current job's transport; SwitchProtocol moves to the other one.
    Transport transport = Transport::Ftp;
    std::unique_ptr<CDownload> currentJob;
    std::optional<ServerAddress> server;
    std::string baseAddress;
    // Given to every job the manager creates.
    DWORD stallLimitMs = kDefaultStallLimitMs;
    // Given to every job the manager creates: how often a transfer that failed for a network
    // reason is tried again, and the first pause before that (doubled each time).
    int retryAttempts = 4;
    DWORD retryPauseMs = 1000;

    // The window's set-up: base address host + "/svtpatch" and an initialised but
    // unconnected FTP job as the current job.
    void SetUpStartState(HWND window, const ServerAddress& patchServer);
    // The same for an address still to be read; a malformed one leaves no job.
    void SetUpStartState(HWND window, std::string_view host = config::kPatchHost);

    // Replaces the current job by one of the other transport, initialised with the patch
    // server's address "http://" host "/svtpatch/sorvanta/", and returns the new job's Connect.
    // False without a server address.
    bool SwitchProtocol();

    // The current job's operations; false and 0 without a current job.
    bool Download(const std::string& remote, const std::string& local, bool async);
    bool DownloadObserved(const std::string& remote, const std::string& local,
                          std::shared_ptr<TransferObserver> observer, bool resumable);
    std::uint32_t QueryFileSize(const std::string& remote, const std::string& local,
                                UpdateFileInfo* item);
    // The current job's batch of asynchronous transfers; false without a job or batches.
    bool StartBatch(const std::vector<std::pair<std::string, std::string>>& files) {
        return currentJob && currentJob->StartBatch(files);
    }
    // The sizes of the remote files on a worker thread; ended and failed without a current job.
    std::shared_ptr<PendingSizes> StartSizeQuery(const std::vector<std::string>& remotes);
    // The current job's LastFailure.
    RequestFailure LastFailure() const;
    // A synchronous download on a worker thread; ended and failed without a current job.
    std::shared_ptr<PendingFetch> StartFetch(const std::string& remote, const std::string& local);

    // Where the HTTP job fetches a remote name from.
    static std::string HttpFileUrl(const ServerAddress& server, std::string_view remote);
};

}  // namespace svt
