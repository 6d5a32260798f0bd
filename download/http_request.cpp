#include "download/http_request.h"

#include "download/content_length.h"
#include "framework/text.h"

namespace svt {
namespace {

constexpr DWORD kFreshRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                                     INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_TRANSFER_BINARY;
constexpr DWORD_PTR kRequestContext = 1;

bool IsSuccessStatus(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof(status);
    if (!HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                        nullptr))
        return false;
    return status >= 200 && status < 300;
}

}  // namespace

InetHandle OpenFreshUrl(HINTERNET session, const std::string& url) {
    InetHandle request(InternetOpenUrlW(session, Widen(url).c_str(), nullptr, 0, kFreshRequestFlags,
                                        kRequestContext));
    if (!request || !IsSuccessStatus(request.get())) return {};
    return request;
}

HeadResponse OpenFreshHead(HINTERNET session, const std::string& url) {
    const std::wstring wide = Widen(url);
    wchar_t host[256] = {};
    wchar_t path[2048] = {};
    wchar_t extra[1024] = {};
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host;
    parts.dwHostNameLength = 256;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = 2048;
    parts.lpszExtraInfo = extra;
    parts.dwExtraInfoLength = 1024;
    if (!InternetCrackUrlW(wide.c_str(), 0, 0, &parts)) return {};

    HeadResponse head;
    head.connection.reset(InternetConnectW(session, host, parts.nPort, nullptr, nullptr,
                                           INTERNET_SERVICE_HTTP, 0, kRequestContext));
    if (!head.connection) return {};
    const std::wstring object = std::wstring(path) + extra;
    const DWORD secure = parts.nScheme == INTERNET_SCHEME_HTTPS ? INTERNET_FLAG_SECURE : 0;
    head.request.reset(HttpOpenRequestW(head.connection.get(), L"HEAD", object.c_str(), nullptr,
                                        nullptr, nullptr, kFreshRequestFlags | secure,
                                        kRequestContext));
    if (!head.request || !HttpSendRequestW(head.request.get(), nullptr, 0, nullptr, 0) ||
        !IsSuccessStatus(head.request.get()))
        return {};
    return head;
}

std::optional<std::uint32_t> ResponseContentLength(HINTERNET request) {
    wchar_t text[2048] = {};
    DWORD size = sizeof(text) - sizeof(wchar_t);
    if (!HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr))
        return std::nullopt;
    return ParseContentLength(Narrow(text));
}

}  // namespace svt
