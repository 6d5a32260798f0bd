/*
 * Judges a RequestFailure three ways: whether trying again may help, which Win32 error stands for
 * it, and a short text describing it. A kSystem code inside the WinINet range is described by its
 * number, with a phrase added for a few; any other code is described as a Win32 error.
 */
#include "download/request_failure.h"

#include <wininet.h>

namespace svt {
namespace {

// The WinINet errors a player's network produces; any other is given by number only.
const char* InternetErrorName(DWORD error) {
    switch (error) {
        case ERROR_INTERNET_TIMEOUT:
            return "timed out";
        case ERROR_INTERNET_NAME_NOT_RESOLVED:
            return "host name not resolved";
        case ERROR_INTERNET_CANNOT_CONNECT:
            return "cannot connect";
        case ERROR_INTERNET_CONNECTION_ABORTED:
            return "connection aborted";
        case ERROR_INTERNET_CONNECTION_RESET:
            return "connection reset";
        case ERROR_INTERNET_INVALID_URL:
            return "invalid address";
        case ERROR_INTERNET_UNRECOGNIZED_SCHEME:
            return "not an HTTP address";
        case ERROR_HTTP_INVALID_SERVER_RESPONSE:
            return "invalid server response";
        case ERROR_INTERNET_OPERATION_CANCELLED:
            return "cancelled";
        default:
            return nullptr;
    }
}

std::string SystemError(DWORD error) {
    // A WinINet code missing from the switch still reads "WinINet error <n>", only without a
    // phrase.
    if (error >= INTERNET_ERROR_BASE && error <= INTERNET_ERROR_LAST) {
        std::string text = "WinINet error " + std::to_string(error);
        if (const char* name = InternetErrorName(error)) text += std::string(" (") + name + ")";
        return text;
    }
    return "Win32 error " + std::to_string(error);
}

}  // namespace

bool RequestFailure::IsTransient() const {
    switch (kind) {
        case Kind::kStatus:
            // Only a server-side 5xx is transient; a 4xx such as 404 fails the same way however
            // often it is retried.
            return code >= 500 && code <= 599;
        case Kind::kBodyCut:
            return true;
        case Kind::kSystem:
            // Winsock codes, from WSABASEERR up to 2000 past it, count as passing network trouble.
            if (code >= WSABASEERR && code < WSABASEERR + 2000) return true;  // sockets
            // Every other WinINet error counts as transient except those the same request would
            // hit again: a bad address, a scheme that is not HTTP, a wrong handle state, a
            // server's refusal and a cancel.
            return code >= INTERNET_ERROR_BASE && code <= INTERNET_ERROR_LAST &&
                   code != ERROR_INTERNET_INVALID_URL &&
                   code != ERROR_INTERNET_UNRECOGNIZED_SCHEME &&
                   code != ERROR_INTERNET_INCORRECT_HANDLE_STATE &&
                   code != ERROR_INTERNET_EXTENDED_ERROR &&  // an FTP server's refusal
                   code != ERROR_INTERNET_OPERATION_CANCELLED;
        // A redirect loop, a missing length and a cancel are not retried.
        default:
            return false;
    }
}

DWORD RequestFailure::Win32Error() const {
    switch (kind) {
        case Kind::kNone:
            return ERROR_SUCCESS;
        case Kind::kSystem:
            return code;
        case Kind::kStatus:
            // 404 and 410 map to "file not found", so callers can tell a missing file from other
            // bad answers; 503, for example, gives ERROR_BAD_NET_RESP.
            return code == 404 || code == 410 ? ERROR_FILE_NOT_FOUND : ERROR_BAD_NET_RESP;
        case Kind::kTooManyRedirects:
            return ERROR_HTTP_REDIRECT_FAILED;
        case Kind::kNoLength:
            return ERROR_INVALID_DATA;
        case Kind::kBodyCut:
            return ERROR_HANDLE_EOF;
        case Kind::kCancelled:
            return ERROR_CANCELLED;
    }
    // Reached only for a kind value the switch does not name.
    return ERROR_GEN_FAILURE;
}

std::string RequestFailure::Describe() const {
    switch (kind) {
        case Kind::kNone:
            return "no failure";
        case Kind::kSystem:
            return SystemError(code);
        case Kind::kStatus:
            return "the server answered HTTP " + std::to_string(code);
        case Kind::kTooManyRedirects:
            return "too many redirects";
        case Kind::kNoLength:
            return "no size stated";
        case Kind::kBodyCut:
            return "the body ended short";
        case Kind::kCancelled:
            return "cancelled";
    }
    return "unknown";
}

}  // namespace svt
