/*
 * Splits a server value into host, optional port and path, checking every character. Authority,
 * Text and HttpUrl then join the stored parts back together.
 */
#include "framework/server_address.h"

#include <charconv>

namespace svt {

namespace {

bool IsVisible(char c) { return static_cast<unsigned char>(c) > 0x20 && c != 0x7F; }

bool IsAcceptableInHost(char c) {
    return IsVisible(c) && std::string_view("@?#\\/:").find(c) == std::string_view::npos;
}

bool IsAcceptableInPath(char c) {
    return IsVisible(c) && std::string_view("?#\\").find(c) == std::string_view::npos;
}

std::optional<std::uint16_t> ParsePort(std::string_view digits) {
    unsigned value = 0;
    const char* end = digits.data() + digits.size();
    const auto [last, error] = std::from_chars(digits.data(), end, value);
    // from_chars also takes no sign, so "+80" and "-1" stop at once.
    if (digits.empty() || error != std::errc() || last != end || value < 1 || value > 65535)
        return std::nullopt;
    // The range check above makes this narrowing lossless.
    return static_cast<std::uint16_t>(value);
}

}  // namespace

std::optional<ServerAddress> ServerAddress::Parse(std::string_view text) {
    // Everything before the first '/' is the authority. The path keeps its leading '/' but loses
    // trailing ones, so "h:80/m/" gives "h:80" and "/m".
    const std::size_t slash = text.find('/');
    const std::string_view authority = text.substr(0, slash);
    std::string_view path = slash == std::string_view::npos ? "" : text.substr(slash);
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);

    ServerAddress address;
    // The first ':' ends the host, so the host never holds one, and "h:" fails because ParsePort
    // gets no digits.
    const std::size_t colon = authority.find(':');
    address.host_ = std::string(authority.substr(0, colon));
    if (address.host_.empty()) return std::nullopt;
    for (const char c : address.host_) {
        if (!IsAcceptableInHost(c)) return std::nullopt;
    }
    if (colon != std::string_view::npos) {
        const std::optional<std::uint16_t> port = ParsePort(authority.substr(colon + 1));
        if (!port) return std::nullopt;
        address.port_ = *port;
    }
    for (const char c : path) {
        if (!IsAcceptableInPath(c)) return std::nullopt;
    }
    address.path_ = std::string(path);
    return address;
}

std::string ServerAddress::Authority() const {
    // Port 0 means none was given, so it is left out: "h" stays "h", and port 8480 gives "h:8480".
    return port_ == 0 ? host_ : host_ + ":" + std::to_string(port_);
}

std::string ServerAddress::Text() const { return Authority() + path_; }

std::string ServerAddress::HttpUrl(std::string_view below) const {
    return "http://" + Text() + std::string(below);
}

}  // namespace svt
