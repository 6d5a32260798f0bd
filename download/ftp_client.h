// The FTP transfer client: one logged-in control connection in active mode.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "download/transfer_client.h"

namespace svt {

class FTPClient : public TransferClient {
  public:
    static constexpr std::size_t kChunkSize = 102400;
    static constexpr std::size_t kFetchBufferSize = 10240;

    // Logs in; a user name that lower-cases to "anonymous" logs in anonymously, any other is
    // sent lower-cased with the password. Port 0 is the default FTP port. False when already
    // connected or the login fails.
    bool Connect(const std::string& server, const std::string& user, const std::string& password,
                 std::uint16_t port);

    // Changes the connection's current folder; false on failure or without a connection.
    bool SetCurrentFolder(const std::string& folder);

    // Looks the name up in the current folder and starts a worker that opens it on a connection
    // of its own (from the offset it holds, with REST, when the listing still shows the same
    // file), writes it to the local path as given (no folders are created) and shows each
    // written byte to the observer, if any. False when the file is not listed; one that cannot
    // be opened ends with TRANSFER_NOT_STARTED.
    bool StartTransfer(const std::string& remote, const std::string& localPath, HWND window,
                       std::shared_ptr<TransferObserver> observer = nullptr,
                       bool resumable = false);

    // Copies the listed file into the local path before returning; the previous file is
    // replaced only when all the listed bytes arrived. Nothing is posted.
    bool FetchNow(const std::string& remote, const std::string& localPath);

    HINTERNET connection() const { return connection_.get(); }

  private:
    // What a transfer's worker logs in with: each attempt has a connection of its own.
    struct Login {
        std::wstring host;
        std::uint16_t port = 0;
        std::wstring user;  // empty: anonymous
        std::wstring password;
    };
    Login login_;
};

}  // namespace svt
