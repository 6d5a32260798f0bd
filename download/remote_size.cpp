/*
 * Finds a remote file's size with a HEAD and, when that gives no length, with a one-byte ranged
 * GET on the same session. When no size is found, the failure reported comes from the step that
 * ended the search.
 */
#include "download/remote_size.h"

#include "download/http_request.h"

namespace svt {
namespace {

constexpr wchar_t kFirstByteOnly[] = L"Range: bytes=0-0\r\n";
constexpr DWORD kPartialContent = 206;
constexpr DWORD kRangeNotSatisfiable = 416;  // an empty file: "bytes */0"

std::optional<std::uint32_t> SizeFromFirstByte(HINTERNET session, const std::string& url,
                                               DWORD stallLimitMs, RequestFailure& failure) {
    const HttpResponse get = SendFreshRequest(session, L"GET", url, stallLimitMs, kFirstByteOnly);
    if (!get) {
        failure = get.failure;
        return std::nullopt;
    }
    std::optional<std::uint32_t> size;
    if (get.status == kPartialContent || get.status == kRangeNotSatisfiable)
        size = ResponseRangeTotal(get.request.get());
    else if (get.succeeded())
        size = ResponseContentLength(get.request.get());
    else
        failure = RequestFailure::Status(get.status);
    // An answer that should carry a length but has none ends as kNoLength, so `failure` is never
    // left empty when no size is returned.
    if (!size && !failure) failure = RequestFailure::Of(RequestFailure::Kind::kNoLength);
    return size;
}

}  // namespace

std::optional<std::uint32_t> QueryRemoteSize(HINTERNET session, const std::string& url,
                                             DWORD stallLimitMs, RequestFailure* failure) {
    RequestFailure cause;
    const HttpResponse head = SendFreshRequest(session, L"HEAD", url, stallLimitMs);
    std::optional<std::uint32_t> size;
    if (!head) {
        // No answer at all: a second request would only wait as long again.
        cause = head.failure;
    } else {
        // A HEAD answered with a non-2xx status, or without a readable length, falls through to
        // the GET.
        if (head.succeeded()) size = ResponseContentLength(head.request.get());
        if (!size) size = SizeFromFirstByte(session, url, stallLimitMs, cause);
    }
    // The caller's failure is written only when no size was found.
    if (!size && failure) *failure = cause;
    return size;
}

}  // namespace svt
