// The HTTP transfer client: requests by URL on its own Internet session.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "download/pending_fetch.h"
#include "download/pending_sizes.h"
#include "download/transfer_client.h"
#include "version/update_file_info.h"

namespace svt {

class HTTPClient : public TransferClient {
  public:
    static constexpr std::size_t kChunkSize = 1024000;

    // Marks the client connected to the server of the URL text; user and password are unused.
    // False when already connected or the server text is no URL.
    bool Connect(const std::string& server, const std::string& user, const std::string& password);

    // Starts a worker that opens the URL, writes the body to the local path (folders included),
    // shows each written byte to the observer, if any, and reports to the window. A URL that
    // cannot be opened, answers with an error status, redirects too often or sends no headers
    // within the stall limit ends the transfer with TRANSFER_NOT_STARTED (LastFailure tells
    // why). A resumable transfer keeps its partial file for a later one (see CDownload).
    // False when nothing was started (not connected).
    bool StartTransfer(const std::string& url, const std::string& localPath, HWND window,
                       std::shared_ptr<TransferObserver> observer = nullptr,
                       bool resumable = false);
    // Starts one worker that fetches the files in order, each reported as a transfer of its own
    // (TRANSFER_NOT_STARTED for one that cannot be requested, which ends the batch). The batch
    // is cancelled by the first file's local path. False when nothing was started.
    bool StartBatch(std::vector<BatchItem> items, HWND window);

    // Downloads the URL into the local path before returning. The previous file is replaced
    // only when the whole body arrived; a server that sends nothing for the stall limit fails
    // the fetch. Nothing is posted.
    bool FetchNow(const std::string& url, const std::string& localPath);
    // The same fetch on a worker thread; the caller waits for its end event or cancels it. A
    // client that is not connected returns the fetch failed.
    std::shared_ptr<PendingFetch> StartFetch(const std::string& url, const std::string& localPath);

    // The remote file's size (QueryRemoteSize), also stored into the item; 0 (item unchanged)
    // when the server gives none (LastFailure tells why).
    std::uint32_t QuerySize(const std::string& url, UpdateFileInfo* item);
    // The sizes of the URLs, asked on a worker thread; ended and failed when not connected.
    std::shared_ptr<PendingSizes> StartSizeQuery(std::vector<std::string> urls);

  private:
    std::unique_ptr<THREADCALLBACK_ARGS> NewBatchRecord(std::vector<BatchItem> items, HWND window);
};

}  // namespace svt
