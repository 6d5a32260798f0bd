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

class DownloadManager {
  public:
    HWND window = nullptr;
    // The transport the next SwitchProtocol creates: 1 HTTP, 2 FTP. So 1 means the current job
    // is the FTP job and 2 that it is the HTTP job.
    std::int32_t mode = 1;
    std::unique_ptr<CDownload> currentJob;
    std::string baseAddress;

    // The window's set-up: base address host + "/svtpatch", mode 1, and an initialised but
    // unconnected FTP job as the current job.
    void SetUpStartState(HWND window, std::string_view host = config::kPatchHost);

    // Replaces the current job by one of the other transport, initialised with the patch
    // server's address "http://" host "/svtpatch/sorvanta/" (formed once; later switches keep
    // it), and returns the new job's Connect.
    bool SwitchProtocol();

    // The current job's operations; false and 0 without a current job.
    bool Download(const std::string& remote, const std::string& local, bool async);
    std::uint32_t QueryFileSize(const std::string& remote, const std::string& local,
                                UpdateFileInfo* item);
};

}  // namespace svt
