// Single HTTP requests on a WinINet session: always fresh from the server, redirects followed a
// few times at most, and no wait on the network longer than the stall limit.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "download/inet_handle.h"
#include "download/request_failure.h"

namespace svt {

// A redirect loop fails after this many hops instead of running for ever.
inline constexpr int kMaxRedirects = 5;

// A request and the connection it runs on; the request must be closed first.
struct HttpResponse {
    InetHandle connection;
    InetHandle request;
    DWORD status = 0;
    // Why there is no request (or, from OpenFreshUrl, no usable one).
    RequestFailure failure;
    explicit operator bool() const { return static_cast<bool>(request); }
    bool succeeded() const { return request && status >= 200 && status < 300; }
};

// One connection handle kept for many requests to the same server (a batch of files): each request
// on a new handle costs the platform a connection set-up of its own. Requests for another server
// (a redirect elsewhere) get a handle of their own.
struct KeptConnection {
    std::wstring host;
    INTERNET_PORT port = 0;
    bool secure = false;
    InetHandle handle;
};

// Sends the request (verb "GET" or "HEAD", extra header lines ending in CRLF), bypassing every
// cache. Connecting, sending and every single receive (the headers, then each read of the
// body) give up after `stallLimitMs` without progress. Redirects are followed up to
// kMaxRedirects times. None when the server cannot be reached, does not answer in time or
// redirects too often (the failure tells which); any other status is returned for the caller
// to judge.
// With `kept`, a request to its server runs on its handle (made at the first request) and the
// response owns no connection.
HttpResponse SendFreshRequest(HINTERNET session, const wchar_t* verb, const std::string& url,
                              DWORD stallLimitMs, const std::wstring& headers = {},
                              KeptConnection* kept = nullptr);

// A GET whose status is 2xx; none otherwise (the failure holds the status): an error page is
// never taken for the file.
HttpResponse OpenFreshUrl(HINTERNET session, const std::string& url, DWORD stallLimitMs,
                          KeptConnection* kept = nullptr);

// The response's Content-Length; none when the header is missing or unreadable.
std::optional<std::uint32_t> ResponseContentLength(HINTERNET request);

// The complete length that a Content-Range header states ("bytes 0-0/1234" or "bytes */1234").
std::optional<std::uint32_t> ResponseRangeTotal(HINTERNET request);

}  // namespace svt
