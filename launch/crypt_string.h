// Decoder of the launch ticket's ciphertext: RC4 keyed with the MD5 digest of a pass phrase,
// through the platform's crypto provider.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace svt {

// Hexadecimal text to bytes, two digits a byte, upper-case digits only. The quirks of the
// portal's encoding are kept: a non-digit low place counts as 16 x the high value, a non-digit
// high place repeats the previous pair's low value (0 for the very first pair), and an odd
// length ends with a non-digit low place.
std::vector<std::uint8_t> HexToBytes(std::string_view text);

class CCryptString {
  public:
    // Probes the crypto provider once; see available().
    CCryptString();
    virtual ~CCryptString() = default;

    bool available() const { return available_; }

    // Decrypts the bytes with pass phrase `keyIndex`; the result is the plain text up to its
    // first zero byte. Fails when the provider is unavailable, the index is outside the key
    // table, or any crypto step fails.
    std::optional<std::string> DecryptBytes(const std::vector<std::uint8_t>& bytes,
                                            int keyIndex) const;

    // HexToBytes, then DecryptBytes.
    std::optional<std::string> DecryptTicket(std::string_view ciphertext, int keyIndex) const;

  private:
    bool available_ = false;
};

}  // namespace svt
