/*
 * Supplies the test build's public key and a test signer. BuildPublicKey returns whatever
 * SetBuildPublicKey last stored, and it is empty until that is called. ProcessKey makes one
 * 2048-bit RSA signature key on first use, in a verify-only CryptoAPI context, and keeps it for
 * the whole process. Each TestSigner exports the public half of that same key. Sign hashes the
 * text with SHA-256 and signs it with that key, so every signer in a process shares one key pair.
 */
#include "tests/workflow/test_signer.h"

#include <windows.h>
#include <wincrypt.h>

#include <vector>

#include "signing/build_key.h"
#include "signing/crypt_handles.h"

namespace svt {

namespace {

std::string& TestKey() {
    static std::string key;
    return key;
}

// The signing key, kept for the whole process in a context of its own.
struct SigningKey {
    CryptProvider provider;
    CryptKey key;
};

const SigningKey& ProcessKey() {
    // The function-local static is built once, even if several threads reach it first. If
    // acquiring the context or generating the key fails, key stays empty, TestSigner leaves
    // publicKey_ empty, and Sign returns an empty string.
    static const SigningKey made = [] {
        SigningKey made;
        // The upper 16 bits of the flags carry the key length, so 2048u << 16 asks for 2048 bits.
        if (CryptAcquireContextW(made.provider.put(), nullptr, nullptr, PROV_RSA_AES,
                                 CRYPT_VERIFYCONTEXT))
            CryptGenKey(made.provider.get(), AT_SIGNATURE, (2048u << 16) | CRYPT_EXPORTABLE,
                        made.key.put());
        return made;
    }();
    return made;
}

// Each CryptoAPI step is called twice: first with a null buffer to learn the size, then to fill
// the buffer. Any failure returns an empty string.
std::string PublicKeyOf(HCRYPTPROV provider) {
    DWORD size = 0;
    if (!CryptExportPublicKeyInfo(provider, AT_SIGNATURE, X509_ASN_ENCODING, nullptr, &size))
        return {};
    std::vector<BYTE> info(size);
    auto* key = reinterpret_cast<CERT_PUBLIC_KEY_INFO*>(info.data());
    if (!CryptExportPublicKeyInfo(provider, AT_SIGNATURE, X509_ASN_ENCODING, key, &size)) return {};
    DWORD derSize = 0;
    if (!CryptEncodeObject(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, key, nullptr, &derSize))
        return {};
    std::vector<BYTE> der(derSize);
    if (!CryptEncodeObject(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, key, der.data(), &derSize))
        return {};
    DWORD length = 0;
    const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
    if (!CryptBinaryToStringA(der.data(), derSize, flags, nullptr, &length)) return {};
    // The sizing call counts a terminating null. The filling call reports the length without it,
    // so the resize drops that null.
    std::string text(length, '\0');
    if (!CryptBinaryToStringA(der.data(), derSize, flags, text.data(), &length)) return {};
    text.resize(length);
    return text;
}

}  // namespace

std::string_view BuildPublicKey() { return TestKey(); }

namespace test {

void SetBuildPublicKey(std::string base64) { TestKey() = std::move(base64); }

TestSigner::TestSigner() {
    if (ProcessKey().key) publicKey_ = PublicKeyOf(ProcessKey().provider.get());
}

std::string TestSigner::Sign(std::string_view text) const {
    const SigningKey& signing = ProcessKey();
    CryptHash hash;
    if (!signing.key || !CryptCreateHash(signing.provider.get(), CALG_SHA_256, 0, 0, hash.put()) ||
        !CryptHashData(hash.get(), reinterpret_cast<const BYTE*>(text.data()),
                       static_cast<DWORD>(text.size()), 0))
        return {};
    DWORD size = 0;
    if (!CryptSignHashW(hash.get(), AT_SIGNATURE, nullptr, 0, nullptr, &size)) return {};
    std::vector<BYTE> signature(size);
    if (!CryptSignHashW(hash.get(), AT_SIGNATURE, nullptr, 0, signature.data(), &size)) return {};
    // CryptoAPI gives it least significant byte first.
    return std::string(signature.rbegin(), signature.rend());
}

}  // namespace test
}  // namespace svt
