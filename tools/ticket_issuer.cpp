// svt-ticket: issues a launch ticket the way the web portal does.
//
//   svt-ticket KEY TEXT   prints  <lead>HEX/KEY
//
// The text is encrypted with RC4 keyed by the MD5 digest of pass phrase KEY. MD5 and RC4 are
// computed here directly, independently of the crypto provider the patcher uses to decrypt.
#include <windows.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "launch/ticket_keys.h"
#include "framework/text.h"

namespace {

// Rotates left by c bits; the shift table holds only 4 to 23, so neither shift reaches 32.
std::uint32_t Rotl(std::uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

std::array<std::uint8_t, 16> Md5(const std::string& message) {
    static const int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                   5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                   4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                   6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
    std::uint32_t k[64];
    // Each round constant is the integer part of |sin(i + 1)| times 2^32, computed here instead of
    // being tabled.
    for (int i = 0; i < 64; ++i)
        k[i] = static_cast<std::uint32_t>(std::fabs(std::sin(i + 1.0)) * 4294967296.0);

    // Padding appends 0x80, then zeros until the length is 8 short of a multiple of 64, then the
    // bit length in little-endian order. A 3-byte message becomes one block: 3 + 1 + 52 + 8 = 64;
    // an empty one gets 1 + 55 + 8.
    std::vector<std::uint8_t> data(message.begin(), message.end());
    const std::uint64_t bitLength = static_cast<std::uint64_t>(data.size()) * 8;
    data.push_back(0x80);
    while (data.size() % 64 != 56) data.push_back(0);
    for (int i = 0; i < 8; ++i) data.push_back(static_cast<std::uint8_t>(bitLength >> (8 * i)));

    std::uint32_t h[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    for (size_t off = 0; off < data.size(); off += 64) {
        std::uint32_t w[16];
        // Each block is read as sixteen little-endian 32-bit words.
        for (int i = 0; i < 16; ++i)
            w[i] = data[off + 4 * i] | (data[off + 4 * i + 1] << 8) |
                   (data[off + 4 * i + 2] << 16) | (std::uint32_t(data[off + 4 * i + 3]) << 24);
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
        for (int i = 0; i < 64; ++i) {
            std::uint32_t f;
            int g;
            // Each quarter of the 64 rounds has its own mixing function and word order; for
            // example, round 17 reads word (5 * 17 + 1) % 16 = 6.
            if (i < 16) {
                f = (b & c) | (~b & d);
                g = i;
            } else if (i < 32) {
                f = (d & b) | (~d & c);
                g = (5 * i + 1) % 16;
            } else if (i < 48) {
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
            } else {
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
            }
            // The registers shift one place (a takes d, d takes c, c takes b) and b takes the
            // newly mixed value.
            const std::uint32_t next = d;
            d = c;
            c = b;
            b = b + Rotl(a + f + k[i] + w[g], kShift[i]);
            a = next;
        }
        // The block's result is added into the running state, which carries over to the next
        // block.
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
    }
    std::array<std::uint8_t, 16> digest{};
    // The digest is h[0] to h[3], each written low byte first.
    for (int i = 0; i < 16; ++i) digest[i] = static_cast<std::uint8_t>(h[i / 4] >> (8 * (i % 4)));
    return digest;
}

// The 16-byte key is cycled over the 256-entry permutation, and a keystream is then XORed over the
// input. Running the same call on the output gives the input back.
std::string Rc4(const std::array<std::uint8_t, 16>& key, const std::string& input) {
    std::uint8_t s[256];
    for (int i = 0; i < 256; ++i) s[i] = static_cast<std::uint8_t>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % key.size()]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    std::string out = input;
    for (size_t n = 0, i = 0, j = 0; n < out.size(); ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        out[n] = static_cast<char>(out[n] ^ s[(s[i] + s[j]) & 0xFF]);
    }
    return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: svt-ticket KEY TEXT\n");
        return 2;
    }
    wchar_t* end = nullptr;
    // Base 10 only. The check that follows rejects an empty argument, trailing characters (as in
    // "4x"), negatives and numbers past the last key.
    const long key = std::wcstol(argv[1], &end, 10);
    if (*argv[1] == L'\0' || *end != L'\0' || key < 0 || key >= svt::kTicketKeyCount) {
        std::fprintf(stderr, "svt-ticket: KEY must be a number from 0 to %d\n",
                     svt::kTicketKeyCount - 1);
        return 2;
    }
    // The text is converted to the Korean code page before encryption, so the cipher holds that
    // code page's bytes.
    const std::string plain = svt::ToCodePage(svt::Narrow(argv[2]), svt::kKoreanCodePage);
    // The chosen key's pass phrase is hashed, and its 16-byte digest keys RC4.
    const std::string cipher = Rc4(Md5(std::string(svt::TicketKey(static_cast<int>(key)))), plain);

    // The lead "S" is followed by two upper-case hex digits per byte, then "/" and the key number;
    // bytes 0x3C and 0xA1 under key 4 give "S3CA1/4".
    std::string ticket = "S";
    static const char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : cipher) {
        ticket += kHex[c >> 4];
        ticket += kHex[c & 15];
    }
    ticket += "/" + std::to_string(key);
    std::printf("%s\n", ticket.c_str());
    return 0;
}
