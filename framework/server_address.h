// A server as the build names it: "host" or "host:port", optionally followed by a path below
// which its files lie ("127.0.0.1:8480/mirror"). Read once; every address of the server is made
// from the parts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace svt {

class ServerAddress {
  public:
    // Nothing for a malformed value: an empty host, a host or path with a blank, a control
    // character or one that belongs to a URL's other parts ("@" in the host, "?", "#", "\"), a
    // ':' without a port, or a port that is not a decimal number from 1 to 65535.
    static std::optional<ServerAddress> Parse(std::string_view text);

    const std::string& host() const { return host_; }
    // 0 when none is given: the scheme's own.
    std::uint16_t port() const { return port_; }
    // Empty, or beginning with "/" and without a trailing one.
    const std::string& path() const { return path_; }

    // "host" or "host:port".
    std::string Authority() const;
    // Authority and path: the value as the build gave it, with a trailing "/" dropped.
    std::string Text() const;
    // "http://", authority and path, then `below` (which begins with "/").
    std::string HttpUrl(std::string_view below) const;

  private:
    ServerAddress() = default;

    std::string host_;
    std::uint16_t port_ = 0;
    std::string path_;
};

}  // namespace svt
