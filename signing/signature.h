// Checks an RSA signature (PKCS #1 v1.5 over SHA-256) with the platform's crypto provider.
#pragma once

#include <string_view>

namespace svt {

// `publicKey` is the base64 text of a DER SubjectPublicKeyInfo (what `openssl pkey -pubout
// -outform DER | base64` prints); `signature` is as OpenSSL writes it, most significant byte
// first. False for any key, signature or message that does not verify.
bool SignatureIsValid(std::string_view publicKey, std::string_view message,
                      std::string_view signature);

}  // namespace svt
