// The size of a file on the patch server, asked for without downloading it.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <cstdint>
#include <optional>
#include <string>

#include "download/request_failure.h"

namespace svt {

// Asks with HEAD first. A server or cache in between that refuses HEAD or answers it without a
// length is asked with a GET for the first byte only: its Content-Range states the whole length
// (a server that ignores the range answers with the whole file's Content-Length; its body is
// left unread). None when neither gives a length or the server does not answer; then `failure`,
// if given, tells why.
std::optional<std::uint32_t> QueryRemoteSize(HINTERNET session, const std::string& url,
                                             DWORD stallLimitMs, RequestFailure* failure = nullptr);

}  // namespace svt
