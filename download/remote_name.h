// How a remote name (as the patch run knows it) becomes part of a server address.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace svt {

// The URL path form of a remote name: "\" becomes "/", and every byte outside the characters a
// URL path carries literally (non-ASCII UTF-8 included) is percent-encoded.
std::string RemoteNameToUrlPath(std::string_view remote);

// A remote path split at its last separator ("/" or "\"). The folder uses "/" between its
// names; a path without separator has an empty folder.
struct RemotePath {
    std::string folder;
    std::string name;
};
RemotePath SplitRemotePath(std::string_view remote);

// Host and port of an FTP server text: "host", "host:port", or a URL whose host is taken (with
// its port only for an ftp:// URL). Port 0 means the default FTP port. Nothing when the server
// part is malformed (see ServerAddress::Parse).
struct FtpEndpoint {
    std::string host;
    std::uint16_t port = 0;
};
std::optional<FtpEndpoint> ParseFtpServer(std::string_view server);

}  // namespace svt
