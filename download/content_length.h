// Reading the Content-Length header's text.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace svt {

// The decimal length after optional leading white space and an optional "+". No digits, a
// minus sign, or a value beyond 32 bits give no length: the transfer then reads to the end of
// the body and a size query reports 0.
std::optional<std::uint32_t> ParseContentLength(std::string_view text);

// The complete length after the "/" of a Content-Range value ("bytes 0-0/1234", "bytes */1234");
// none when it is "*" (unknown), missing or beyond 32 bits.
std::optional<std::uint32_t> ParseContentRangeTotal(std::string_view text);

// The first byte's position of a Content-Range value ("bytes 500-999/1234" gives 500); none for
// "bytes */1234" or anything that is not a range.
std::optional<std::uint32_t> ParseContentRangeStart(std::string_view text);

}  // namespace svt
