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

// The response's Content-Length; none when the header is missing or unreadable.
std::optional<std::uint32_t> ResponseContentLength(HINTERNET request);

}  // namespace svt
