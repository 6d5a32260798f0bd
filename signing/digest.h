// A SHA-256 digest and its text form. Plain C++: the publishing side shares it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace svt {

using Sha256Digest = std::array<std::uint8_t, 32>;

// Lower-case hexadecimal, as the catalogue writes digests.
std::string HexOf(const Sha256Digest& digest);
// Only the lower-case form is accepted: one text per digest.
std::optional<Sha256Digest> DigestFromHex(std::string_view hex);

}  // namespace svt
