/*
 * Opens one attempt's HTTP body for a transfer worker. A partial held file with a validator and
 * full size first asks for the rest with Range and If-Range. The answer is checked against what is
 * held, and a resume is accepted only when both agree. Otherwise the whole file is asked for from
 * offset 0. A response that opens becomes the record's file handle, together with the validator to
 * keep for the next resume.
 */
#include "download/http_body.h"

#include "download/content_length.h"
#include "download/transfer_record.h"
#include "framework/text.h"

namespace svt {
namespace {

std::string HeaderText(HINTERNET request, DWORD query) {
    wchar_t text[2048] = {};
    // The size is given in bytes with one character kept back, so the text always ends in a
    // terminator.
    DWORD size = sizeof(text) - sizeof(wchar_t);
    if (!HttpQueryInfoW(request, query, text, &size, nullptr)) return {};
    return Narrow(text);
}

// A weak tag cannot stand in If-Range: the date then proves the origin, or nothing does.
std::string ValidatorOf(HINTERNET request) {
    const std::string tag = HeaderText(request, HTTP_QUERY_ETAG);
    // The rfind at position 0 is a prefix test, so only a tag starting with "W/" falls back to
    // Last-Modified.
    if (!tag.empty() && tag.rfind("W/", 0) != 0) return tag;
    return HeaderText(request, HTTP_QUERY_LAST_MODIFIED);
}

bool ContinuesHeldBytes(HINTERNET request, const HeldBytes& held) {
    const std::string range = HeaderText(request, HTTP_QUERY_CONTENT_RANGE);
    const std::string validator = ValidatorOf(request);
    // Example: with 4000 of 10000 bytes held, the range must start at 4000 and name 10000 as the
    // total. A response with no validator passes on the range alone.
    return ParseContentRangeStart(range) == held.size &&
           ParseContentRangeTotal(range) == held.fullSize &&
           (validator.empty() || validator == held.validator);
}

BodyOpen Refused(const HttpResponse& response) {
    BodyOpen body;
    // A response that was received but refused records its status as the failure. One that never
    // arrived keeps the transport failure.
    body.failure = response ? RequestFailure::Status(response.status) : response.failure;
    body.status = response.status;
    return body;
}

BodyOpen Opened(THREADCALLBACK_ARGS& record, HttpResponse response, std::uint32_t offset,
                std::optional<std::uint32_t> fullSize) {
    BodyOpen body;
    body.offset = offset;
    body.fullSize = fullSize;
    body.validator = ValidatorOf(response.request.get());
    // When a kept connection served the request, the response holds no connection of its own, and
    // so neither does the record.
    record.remoteConnection = std::move(response.connection);
    record.remoteFile = std::move(response.request);
    return body;
}

}  // namespace

BodyOpen OpenHttpBody(THREADCALLBACK_ARGS& record, const std::string& url, KeptConnection* kept,
                      const HeldBytes& held) {
    // All three are needed, because If-Range can only be sent with a validator and the range check
    // compares against the full size.
    if (held.size > 0 && !held.validator.empty() && held.fullSize > 0) {
        const std::wstring headers = L"Range: bytes=" + std::to_wstring(held.size) +
                                     L"-\r\nIf-Range: " + Widen(held.validator) + L"\r\n";
        HttpResponse response =
            SendFreshRequest(record.session.get(), L"GET", url, record.stallLimitMs, headers, kept);
        if (!response) return Refused(response);
        if (response.status == 206 && ContinuesHeldBytes(response.request.get(), held))
            return Opened(record, std::move(response), held.size, held.fullSize);
        // The server ignored the range (the file changed, or it cannot do ranges): its 200 is
        // the whole file.
        if (response.status == 200) {
            const std::optional<std::uint32_t> length =
                ResponseContentLength(response.request.get());
            return Opened(record, std::move(response), 0, length);
        }
        // A 416 or any other succeeded status that did not continue the held bytes drops this
        // response. The second request below then asks for the whole file.
        if (!response.succeeded() && response.status != 416) return Refused(response);
        // A 416 or a range that is not the rest of the held file: the whole file is asked for.
    }
    // Sent without Range headers, so the whole body is expected and the offset is 0.
    HttpResponse response =
        SendFreshRequest(record.session.get(), L"GET", url, record.stallLimitMs, {}, kept);
    if (!response.succeeded()) return Refused(response);
    const std::optional<std::uint32_t> length = ResponseContentLength(response.request.get());
    return Opened(record, std::move(response), 0, length);
}

}  // namespace svt
