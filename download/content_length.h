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

}  // namespace svt
