// Looking a file up in a listing of the FTP connection's current folder.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <cstdint>
#include <optional>
#include <string>

namespace svt {

struct FtpEntry {
    std::string name;
    std::uint64_t size = 0;
    FILETIME lastWrite{};  // as the listing gives it
};

class FTPFileFind {
  public:
    explicit FTPFileFind(HINTERNET connection) : connection_(connection) {}

    // The listing entry whose name equals the name exactly (letter case included), wherever it
    // stands in the listing; none without a connection or when the listing fails. The listing
    // is closed again before this returns, so the connection is free for the transfer.
    std::optional<FtpEntry> FindRemoteFile(const std::string& name) const;

  private:
    HINTERNET connection_;
};

}  // namespace svt
