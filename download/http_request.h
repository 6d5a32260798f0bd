// Single GET requests on a WinINet session, always fresh from the server.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "download/inet_handle.h"

namespace svt {

// Sends a GET for the URL, bypassing every cache, and returns the request once the response
// headers have arrived. None when the URL cannot be opened or the status is not 2xx: an error
// page is never taken for the file.
InetHandle OpenFreshUrl(HINTERNET session, const std::string& url);

// A HEAD request for the URL and the connection it runs on.
struct HeadResponse {
    InetHandle connection;
    InetHandle request;
    explicit operator bool() const { return static_cast<bool>(request); }
};

// Asks for the URL's headers only, bypassing every cache. None when the URL cannot be opened or
// the status is not 2xx. A GET would do for the size, but closing it unread makes the platform
// drain the whole body to keep the connection: a size query would cost a download.
HeadResponse OpenFreshHead(HINTERNET session, const std::string& url);

// The response's Content-Length; none when the header is missing or unreadable.
std::optional<std::uint32_t> ResponseContentLength(HINTERNET request);

}  // namespace svt
