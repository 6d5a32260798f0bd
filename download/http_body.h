// The HTTP body of a transfer's attempt: asks for the rest of the file when the bytes already held
// can be proven to be its beginning (Range with If-Range), for the whole file otherwise.
#pragma once

#include <string>

#include "download/body_open.h"
#include "download/http_request.h"

namespace svt {

// Appends only after a 206 whose Content-Range starts at the held size and names the held full
// size, with no other validator; a 200, a 416 or any other range starts the file over.
BodyOpen OpenHttpBody(THREADCALLBACK_ARGS& record, const std::string& url, KeptConnection* kept,
                      const HeldBytes& held);

}  // namespace svt
