// The main window's download manager: owns the current job and switches between transports.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "build_config.h"
#include "download/download.h"

namespace svt {

// The two ways a job reaches the patch server. The values are the numbers older code used.
enum class Transport : std::int32_t { Ftp = 1, Http = 2 };

class DownloadManager {
  public:
    HWND window = nullptr;
    // The current job's transport; SwitchProtocol moves to the other one.
    Transport transport = Transport::Ftp;
    std::unique_ptr<CDownload> currentJob;
    std::string baseAddress;

    // The window's set-up: base address host + "/svtpatch" and an initialised but
    // unconnected FTP job as the current job.
    void SetUpStartState(HWND window, std::string_view host = config::kPatchHost);

    // Replaces the current job by one of the other transport, initialised with the patch
    // server's address "http://" host "/svtpatch/sorvanta/" (formed once; later switches keep
    // it), and returns the new job's Connect.
    bool SwitchProtocol();

    // The current job's operations; false and 0 without a current job.
    bool Download(const std::string& remote, const std::string& local, bool async);
    bool DownloadObserved(const std::string& remote, const std::string& local,
                          std::shared_ptr<TransferObserver> observer);
    std::uint32_t QueryFileSize(const std::string& remote, const std::string& local,
                                UpdateFileInfo* item);
};

}  // namespace svt
