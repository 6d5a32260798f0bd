/*
 * Decrypts hex-encoded ticket text through CryptoAPI. The hex is turned into bytes, the chosen
 * pass phrase from the key table is hashed with MD5, an RC4 key is derived from that hash, and the
 * bytes are decrypted and cut at the first zero. The constructor only probes once for a verify
 * context. Each DecryptBytes call acquires its own context, hash and key, which UniqueHandle
 * releases through the traits below.
 */
#include "launch/crypt_string.h"

#include <windows.h>
#include <wincrypt.h>

#include "launch/ticket_keys.h"
#include "framework/unique_handle.h"

namespace svt {

namespace {

// CryptoAPI handles are integers with 0 for none; these traits let UniqueHandle own them.
struct CryptProvTraits {
    using Handle = HCRYPTPROV;
    static Handle Invalid() { return 0; }
    static bool IsValid(Handle h) { return h != 0; }
    static void Close(Handle h) { CryptReleaseContext(h, 0); }
};
struct CryptHashTraits {
    using Handle = HCRYPTHASH;
    static Handle Invalid() { return 0; }
    static bool IsValid(Handle h) { return h != 0; }
    static void Close(Handle h) { CryptDestroyHash(h); }
};
struct CryptKeyTraits {
    using Handle = HCRYPTKEY;
    static Handle Invalid() { return 0; }
    static bool IsValid(Handle h) { return h != 0; }
    static void Close(Handle h) { CryptDestroyKey(h); }
};
using CryptProv = UniqueHandle<CryptProvTraits>;
using CryptHash = UniqueHandle<CryptHashTraits>;
using CryptKey = UniqueHandle<CryptKeyTraits>;

bool AcquireVerifyContext(CryptProv& prov) {
    // CRYPT_VERIFYCONTEXT needs no key container, which is enough for hashing and deriving
    // temporary keys.
    return CryptAcquireContextW(prov.put(), nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT);
}

// -1 for a character that is not an upper-case hexadecimal digit.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::vector<std::uint8_t> HexToBytes(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    // Two characters make one byte, and an odd length rounds up: 5 characters give 3 bytes.
    bytes.reserve((text.size() + 1) / 2);
    unsigned lastLow = 0;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hiDigit = HexValue(text[i]);
        const int loDigit = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
        // For "1GG2": the pair "1G" gives hi 1 and lo 16, so the byte is 32; the pair "G2" reuses
        // lastLow 16 as hi, giving 258, masked to 2.
        const unsigned hi = hiDigit >= 0 ? static_cast<unsigned>(hiDigit) : lastLow;
        const unsigned lo = loDigit >= 0 ? static_cast<unsigned>(loDigit) : 16 * hi;
        // The mask is needed because lo can be as large as 240, or hi as large as 16.
        bytes.push_back(static_cast<std::uint8_t>((16 * hi + lo) & 0xFF));
        lastLow = lo;
    }
    return bytes;
}

CCryptString::CCryptString() {
    CryptProv prov;
    // The probe context is released when `prov` goes out of scope; later calls acquire their own.
    if (AcquireVerifyContext(prov)) {
        available_ = true;
        return;
    }
    // The provider may only lack its default key container; asking for one is the classic
    // remedy. The outcome does not change availability for this run.
    HCRYPTPROV fresh = 0;
    // The new container's context is released at once; only its creation mattered.
    if (CryptAcquireContextW(&fresh, nullptr, nullptr, PROV_RSA_FULL, CRYPT_NEWKEYSET))
        CryptReleaseContext(fresh, 0);
}

std::optional<std::string> CCryptString::DecryptBytes(const std::vector<std::uint8_t>& bytes,
                                                      int keyIndex) const {
    // An index outside 0..kTicketKeyCount-1 or an unusable provider fails before any crypto call
    // is made.
    if (!available_ || keyIndex < 0 || keyIndex >= kTicketKeyCount) return std::nullopt;
    const std::string_view phrase = TicketKey(keyIndex);

    // Declared in acquisition order so they are destroyed key, hash, context.
    CryptProv prov;
    CryptHash hash;
    CryptKey key;
    if (!AcquireVerifyContext(prov)) return std::nullopt;
    if (!CryptCreateHash(prov.get(), CALG_MD5, 0, 0, hash.put())) return std::nullopt;
    if (!CryptHashData(hash.get(), reinterpret_cast<const BYTE*>(phrase.data()),
                       static_cast<DWORD>(phrase.size()), 0))
        return std::nullopt;
    if (!CryptDeriveKey(prov.get(), CALG_RC4, hash.get(), CRYPT_EXPORTABLE, key.put()))
        return std::nullopt;

    // CryptDecrypt works in place, so the caller's bytes are copied first.
    std::vector<std::uint8_t> plain = bytes;
    DWORD length = static_cast<DWORD>(plain.size());
    // Final is TRUE and RC4 keeps the length; empty input passes a null buffer with length 0.
    if (!CryptDecrypt(key.get(), 0, TRUE, 0, plain.empty() ? nullptr : plain.data(), &length))
        return std::nullopt;
    plain.resize(length);

    std::string text(plain.begin(), plain.end());
    // Text after the first zero byte is dropped: "abc\0xy" becomes "abc".
    if (const size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
    return text;
}

std::optional<std::string> CCryptString::DecryptTicket(std::string_view ciphertext,
                                                       int keyIndex) const {
    return DecryptBytes(HexToBytes(ciphertext), keyIndex);
}

}  // namespace svt
