// The launch-ticket pass phrases shared with the web portal.
#pragma once

#include <string_view>

namespace svt {

// Entry 0 is the empty phrase; entries 1..50 are the configured 64-character phrases.
inline constexpr int kTicketKeyCount = 51;

// The pass phrase for a key index; empty for an index outside 0..50.
std::string_view TicketKey(int index);

}  // namespace svt
