// One attempt's request for a file's body, as the transfer worker sees it whatever the transport:
// where in the file the body starts, and what the server says the file is.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "download/request_failure.h"

namespace svt {

struct THREADCALLBACK_ARGS;

// What the worker already holds of the file when it asks for the body.
struct HeldBytes {
    std::uint32_t size = 0;  // bytes on the disk, written through
    std::string validator;   // what they came with; empty: their origin cannot be proven
    std::uint32_t fullSize = 0;
};

struct BodyOpen {
    RequestFailure failure;  // set: there is no body
    DWORD status = 0;        // the server's HTTP status when it refused the file
    // The file position of the body's first byte: the held size when the server continues the
    // same file, 0 when the file starts over.
    std::uint32_t offset = 0;
    // The complete file's size; none when the server did not say.
    std::optional<std::uint32_t> fullSize;
    // The server's ETag, else its Last-Modified; empty when it gave neither (or only a weak tag).
    std::string validator;
    // The answer itself does not prove that the body starts at the offset (FTP's REST is only
    // taken on trust): the body must then end exactly at the full size, or it started elsewhere.
    bool endProvesOffset = false;

    explicit operator bool() const { return !failure; }
};

// Opens the body into the record's remoteFile (and remoteConnection).
using BodyOpener = std::function<BodyOpen(THREADCALLBACK_ARGS& record, const HeldBytes& held)>;

}  // namespace svt
