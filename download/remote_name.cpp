/*
 * Turns remote names into URL paths and splits them into folder and name, in both cases after
 * changing backslashes to slashes. It also reads host and port out of an FTP server text,
 * stripping any scheme and leaving the host and port to ServerAddress::Parse.
 */
#include "download/remote_name.h"

#include <algorithm>

#include "framework/server_address.h"

namespace svt {
namespace {

// Unreserved characters, sub-delimiters, ':' and '@' stand for themselves in a URL path.
bool IsLiteralInPath(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    // '/' is kept literal, so folder separators survive. '%' is not, so a name already holding
    // "%20" becomes "%2520".
    return std::string_view("-._~!$&'()*+,;=:@/").find(static_cast<char>(c)) !=
           std::string_view::npos;
}

std::string WithForwardSlashes(std::string_view text) {
    std::string result(text);
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char a = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
        if (a != prefix[i]) return false;
    }
    return true;
}

}  // namespace

std::string RemoteNameToUrlPath(std::string_view remote) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string result;
    for (const unsigned char c : WithForwardSlashes(remote)) {
        if (IsLiteralInPath(c)) {
            result += static_cast<char>(c);
        } else {
            result += '%';
            // High nibble, then low nibble: a space (0x20) gives "%20".
            result += kHex[c >> 4];
            result += kHex[c & 0x0F];
        }
    }
    return result;
}

RemotePath SplitRemotePath(std::string_view remote) {
    const std::string path = WithForwardSlashes(remote);
    const std::size_t slash = path.rfind('/');
    // "a\b\c.txt" gives folder "a/b" and name "c.txt"; "c.txt" gives an empty folder; a trailing
    // slash gives an empty name.
    if (slash == std::string::npos) return {"", path};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

std::optional<FtpEndpoint> ParseFtpServer(std::string_view server) {
    bool portApplies = true;
    if (const std::size_t scheme = server.find("://"); scheme != std::string_view::npos) {
        // The port of an http:// address belongs to the web server, not to the FTP server.
        portApplies = StartsWithNoCase(server, "ftp://");
        server.remove_prefix(scheme + 3);
    }
    const std::optional<ServerAddress> address = ServerAddress::Parse(server);
    if (!address) return std::nullopt;
    return FtpEndpoint{address->host(), portApplies ? address->port() : std::uint16_t{0}};
}

}  // namespace svt
