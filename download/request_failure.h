// Why a request to the patch server gave no file, kept from the point where it failed: the
// thread's last error is overwritten long before anyone reads it.
#pragma once

#include <windows.h>

#include <string>

namespace svt {

struct RequestFailure {
    enum class Kind {
        kNone,
        kSystem,            // a Win32 or WinINet call failed; code is its error
        kStatus,            // the server answered; code is the HTTP status
        kTooManyRedirects,  // more than kMaxRedirects hops
        kNoLength,          // the answer stated no size
        kBodyCut,           // the body ended before its stated length
        kCancelled,
    };

    Kind kind = Kind::kNone;
    DWORD code = 0;

    static RequestFailure System(DWORD error) { return {Kind::kSystem, error}; }
    // The calling thread's last error, taken now.
    static RequestFailure LastError() { return System(GetLastError()); }
    static RequestFailure Status(DWORD status) { return {Kind::kStatus, status}; }
    static RequestFailure Of(Kind kind) { return {kind, 0}; }

    explicit operator bool() const { return kind != Kind::kNone; }
    // A failure of the network or the server that another attempt may not meet: a reset or cut
    // connection, no answer in time, a refused connection, a 5xx. Not an answer such as 404, nor
    // a failure of this machine.
    bool IsTransient() const;
    // The nearest Win32 error, for callers that report by the thread's last error.
    DWORD Win32Error() const;
    // For the run's log: "the server answered HTTP 404", "WinINet error 12029 (cannot connect)",
    // ...
    std::string Describe() const;
};

}  // namespace svt
