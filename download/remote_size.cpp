#include "download/remote_size.h"

#include "download/http_request.h"

namespace svt {
namespace {

constexpr wchar_t kFirstByteOnly[] = L"Range: bytes=0-0\r\n";
constexpr DWORD kPartialContent = 206;
constexpr DWORD kRangeNotSatisfiable = 416;  // an empty file: "bytes */0"

std::optional<std::uint32_t> SizeFromFirstByte(HINTERNET session, const std::string& url,
                                               DWORD stallLimitMs) {
    const HttpResponse get = SendFreshRequest(session, L"GET", url, stallLimitMs, kFirstByteOnly);
    if (!get) return std::nullopt;
    if (get.status == kPartialContent || get.status == kRangeNotSatisfiable)
        return ResponseRangeTotal(get.request.get());
    if (get.succeeded()) return ResponseContentLength(get.request.get());
    return std::nullopt;
}

}  // namespace

std::optional<std::uint32_t> QueryRemoteSize(HINTERNET session, const std::string& url,
                                             DWORD stallLimitMs) {
    const HttpResponse head = SendFreshRequest(session, L"HEAD", url, stallLimitMs);
    // No answer at all: a second request would only wait as long again.
    if (!head) return std::nullopt;
    if (head.succeeded()) {
        if (const auto length = ResponseContentLength(head.request.get())) return length;
    }
    return SizeFromFirstByte(session, url, stallLimitMs);
}

}  // namespace svt
