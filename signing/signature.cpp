/*
 * Verifies an RSA signature with CryptoAPI. The base64 key decodes to DER, which is decoded to a
 * CERT_PUBLIC_KEY_INFO and imported only when its algorithm is RSA. The message is hashed with
 * SHA-256 on the same provider, and CryptVerifySignatureW checks the byte-reversed signature
 * against that hash. Every failed step ends in false, never an error.
 */
#include "signing/signature.h"

#include <algorithm>
#include <string>
#include <vector>

#include "signing/crypt_handles.h"

namespace svt {

namespace {

std::vector<BYTE> DecodeBase64(std::string_view text) {
    DWORD size = 0;
    // The first call, with a null buffer, only reports the decoded size. The second call fills the
    // buffer, and the resize keeps what it actually wrote. Text that is not valid base64 yields an
    // empty vector.
    if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64,
                              nullptr, &size, nullptr, nullptr))
        return {};
    std::vector<BYTE> bytes(size);
    if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64,
                              bytes.data(), &size, nullptr, nullptr))
        return {};
    bytes.resize(size);
    return bytes;
}

CryptKey ImportPublicKey(HCRYPTPROV provider, std::string_view base64) {
    CryptKey key;
    const std::vector<BYTE> der = DecodeBase64(base64);
    CERT_PUBLIC_KEY_INFO* info = nullptr;
    DWORD size = 0;
    // With CRYPT_DECODE_ALLOC_FLAG the API allocates `info` itself, which is why it is freed with
    // LocalFree below. An empty or undecodable key returns an empty CryptKey.
    if (der.empty() || !CryptDecodeObjectEx(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, der.data(),
                                            static_cast<DWORD>(der.size()), CRYPT_DECODE_ALLOC_FLAG,
                                            nullptr, &info, &size))
        return key;
    // Only RSA keys: the provider would take other algorithms' keys for something else.
    if (std::string(info->Algorithm.pszObjId) == szOID_RSA_RSA)
        CryptImportPublicKeyInfo(provider, X509_ASN_ENCODING, info, key.put());
    LocalFree(info);
    return key;
}

}  // namespace

bool SignatureIsValid(std::string_view publicKey, std::string_view message,
                      std::string_view signature) {
    const CryptProvider provider = OpenAesProvider();
    // An empty signature is rejected before any key import or hashing.
    if (!provider || signature.empty()) return false;
    const CryptKey key = ImportPublicKey(provider.get(), publicKey);
    CryptHash hash;
    if (!key || !CryptCreateHash(provider.get(), CALG_SHA_256, 0, 0, hash.put()) ||
        !CryptHashData(hash.get(), reinterpret_cast<const BYTE*>(message.data()),
                       static_cast<DWORD>(message.size()), 0))
        return false;
    // CryptoAPI takes the signature least significant byte first.
    std::vector<BYTE> reversed(signature.rbegin(), signature.rend());
    // For example, signature bytes A B C are passed as C B A. A key that failed to import never
    // reaches this call.
    return CryptVerifySignatureW(hash.get(), reversed.data(), static_cast<DWORD>(reversed.size()),
                                 key.get(), nullptr, 0) != FALSE;
}

}  // namespace svt
