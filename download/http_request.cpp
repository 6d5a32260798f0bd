/*
 * Sends HTTP requests that bypass the cache and follow redirects by hand, on a session the caller
 * supplies. SendOnce cracks the URL and picks or makes a connection. It then opens the request,
 * applies the stall limit and sends. SendFreshRequest repeats SendOnce along redirects up to
 * kMaxRedirects. A caller's KeptConnection is reused for each request to the server it was first
 * made for. The helpers at the end read the length and range total from an answered request.
 */
#include "download/http_request.h"

#include "download/content_length.h"
#include "framework/text.h"

namespace svt {
namespace {

// Automatic redirects are off so that SendFreshRequest can count hops and resend the caller's
// headers to each target.
constexpr DWORD kFreshRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                                     INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_TRANSFER_BINARY |
                                     INTERNET_FLAG_NO_AUTO_REDIRECT;
constexpr DWORD_PTR kRequestContext = 1;

struct UrlParts {
    std::wstring host;
    std::wstring object;  // path and query
    INTERNET_PORT port = 0;
    bool secure = false;
};

std::optional<UrlParts> CrackUrl(const std::wstring& url) {
    wchar_t host[INTERNET_MAX_HOST_NAME_LENGTH + 1] = {};
    wchar_t path[INTERNET_MAX_URL_LENGTH + 1] = {};
    wchar_t extra[INTERNET_MAX_URL_LENGTH + 1] = {};
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host;
    parts.dwHostNameLength = INTERNET_MAX_HOST_NAME_LENGTH;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = INTERNET_MAX_URL_LENGTH;
    parts.lpszExtraInfo = extra;
    parts.dwExtraInfoLength = INTERNET_MAX_URL_LENGTH;
    if (!InternetCrackUrlW(url.c_str(), 0, 0, &parts) || parts.dwHostNameLength == 0)
        return std::nullopt;
    // Other schemes such as ftp are refused, because only HTTP connections are made below.
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)
        return std::nullopt;
    UrlParts cracked;
    cracked.host = host;
    cracked.object = std::wstring(path) + extra;
    // A URL with no path, such as a bare host, asks for "/".
    if (cracked.object.empty()) cracked.object = L"/";
    cracked.port = parts.nPort;
    cracked.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    return cracked;
}

// The platform's own limits are a minute for connecting and none at all for receiving.
void LimitWaits(HINTERNET handle, DWORD ms) {
    // All three waits get the same limit in milliseconds. Option failures are not checked.
    for (const DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT,
                               INTERNET_OPTION_RECEIVE_TIMEOUT})
        InternetSetOptionW(handle, option, &ms, sizeof ms);
}

DWORD StatusOf(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof status;
    // Gives 0 when the status cannot be read. 0 is no redirect, so the response goes back to the
    // caller as it is.
    if (!HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                        nullptr))
        return 0;
    return status;
}

bool IsRedirect(DWORD status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The absolute address a redirect points at, resolved against the address that answered it.
std::optional<std::wstring> RedirectTarget(HINTERNET request, const std::wstring& from) {
    wchar_t location[INTERNET_MAX_URL_LENGTH + 1] = {};
    DWORD size = sizeof(location) - sizeof(wchar_t);
    if (!HttpQueryInfoW(request, HTTP_QUERY_LOCATION, location, &size, nullptr))
        return std::nullopt;
    wchar_t combined[INTERNET_MAX_URL_LENGTH + 1] = {};
    DWORD length = INTERNET_MAX_URL_LENGTH;
    // Resolving against the current address turns a relative Location such as "/b" into a full URL
    // on the same host.
    if (!InternetCombineUrlW(from.c_str(), location, combined, &length, ICU_NO_ENCODE))
        return std::nullopt;
    return std::wstring(combined, length);
}

InetHandle ConnectTo(HINTERNET session, const UrlParts& parts, DWORD stallLimitMs) {
    InetHandle connection(InternetConnectW(session, parts.host.c_str(), parts.port, nullptr,
                                           nullptr, INTERNET_SERVICE_HTTP, 0, kRequestContext));
    if (connection) LimitWaits(connection.get(), stallLimitMs);
    return connection;
}

bool Serves(const KeptConnection& kept, const UrlParts& parts) {
    // Host names are compared without regard to case, while port and the secure flag must match
    // exactly.
    return kept.port == parts.port && kept.secure == parts.secure &&
           CompareStringOrdinal(kept.host.c_str(), -1, parts.host.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// The kept connection when it serves the URL's server (made now if it has no handle yet),
// otherwise a new one that the response owns.
HINTERNET ConnectionFor(HINTERNET session, const UrlParts& parts, DWORD stallLimitMs,
                        KeptConnection* kept, HttpResponse& response) {
    // An empty kept connection takes the first URL's server. If connecting fails, the code below
    // tries a new connection of its own.
    if (kept && !kept->handle) {
        kept->host = parts.host;
        kept->port = parts.port;
        kept->secure = parts.secure;
        kept->handle = ConnectTo(session, parts, stallLimitMs);
    }
    if (kept && kept->handle && Serves(*kept, parts)) return kept->handle.get();
    // This connection belongs to the response and closes with it, unlike the kept one.
    response.connection = ConnectTo(session, parts, stallLimitMs);
    return response.connection.get();
}

HttpResponse Failed(RequestFailure failure) {
    HttpResponse response;
    response.failure = failure;
    return response;
}

HttpResponse SendOnce(HINTERNET session, const wchar_t* verb, const std::wstring& url,
                      DWORD stallLimitMs, const std::wstring& headers, KeptConnection* kept) {
    const auto parts = CrackUrl(url);
    if (!parts) return Failed(RequestFailure::System(ERROR_INTERNET_INVALID_URL));
    HttpResponse response;
    const HINTERNET connection = ConnectionFor(session, *parts, stallLimitMs, kept, response);
    if (!connection) return Failed(RequestFailure::LastError());
    const DWORD flags = kFreshRequestFlags | (parts->secure ? INTERNET_FLAG_SECURE : 0);
    response.request.reset(HttpOpenRequestW(connection, verb, parts->object.c_str(), nullptr,
                                            nullptr, nullptr, flags, kRequestContext));
    if (!response.request) return Failed(RequestFailure::LastError());
    // Set before sending: the platform applies the limits to the socket when it sends.
    LimitWaits(response.request.get(), stallLimitMs);
    const BOOL sent =
        HttpSendRequestW(response.request.get(), headers.empty() ? nullptr : headers.c_str(),
                         static_cast<DWORD>(headers.size()), nullptr, 0);
    if (!sent) return Failed(RequestFailure::LastError());
    response.status = StatusOf(response.request.get());
    return response;
}

}  // namespace

HttpResponse SendFreshRequest(HINTERNET session, const wchar_t* verb, const std::string& url,
                              DWORD stallLimitMs, const std::wstring& headers,
                              KeptConnection* kept) {
    std::wstring current = Widen(url);
    // Example: with kMaxRedirects at 2, the first two redirects are followed, and a third redirect
    // answer ends with kTooManyRedirects. The same verb and headers go to every hop.
    for (int hop = 0;; ++hop) {
        HttpResponse response = SendOnce(session, verb, current, stallLimitMs, headers, kept);
        if (!response || !IsRedirect(response.status)) return response;
        if (hop == kMaxRedirects)
            return Failed(RequestFailure::Of(RequestFailure::Kind::kTooManyRedirects));
        const auto next = RedirectTarget(response.request.get(), current);
        // A redirect that names no usable target fails with the redirect's own status.
        if (!next) return Failed(RequestFailure::Status(response.status));
        current = *next;
    }
}

HttpResponse OpenFreshUrl(HINTERNET session, const std::string& url, DWORD stallLimitMs,
                          KeptConnection* kept) {
    HttpResponse response = SendFreshRequest(session, L"GET", url, stallLimitMs, {}, kept);
    // Turns an answered request with a refused status into a failure that carries that status.
    if (response && !response.succeeded()) return Failed(RequestFailure::Status(response.status));
    return response;
}

std::optional<std::uint32_t> ResponseContentLength(HINTERNET request) {
    wchar_t text[2048] = {};
    // The size is in bytes with room kept for the terminator. A missing header gives no length
    // rather than 0.
    DWORD size = sizeof(text) - sizeof(wchar_t);
    if (!HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr))
        return std::nullopt;
    return ParseContentLength(Narrow(text));
}

std::optional<std::uint32_t> ResponseRangeTotal(HINTERNET request) {
    wchar_t text[2048] = {};
    DWORD size = sizeof(text) - sizeof(wchar_t);
    if (!HttpQueryInfoW(request, HTTP_QUERY_CONTENT_RANGE, text, &size, nullptr))
        return std::nullopt;
    // Reads the total after the slash of Content-Range; a response without the header gives none.
    return ParseContentRangeTotal(Narrow(text));
}

}  // namespace svt
