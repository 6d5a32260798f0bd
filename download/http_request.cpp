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

std::optional<std::uint32_t> ResponseContentLength(HINTERNET request) {
    wchar_t text[2048] = {};
    DWORD size = sizeof(text) - sizeof(wchar_t);
    if (!HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr))
        return std::nullopt;
    return ParseContentLength(Narrow(text));
}

}  // namespace svt
