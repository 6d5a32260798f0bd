// The operator's signing key: made once, kept as a PEM file, used for every publish.
#pragma once

#include <string>

#include "tools/sign/openssl_owners.h"

namespace svt::sign {

inline constexpr int kKeyBits = 3072;

// Makes a new RSA key pair and writes the private key to `path` (PEM, readable by its owner
// only). Refuses to replace an existing file: that would lose the key the players' patchers
// trust. `publicKey` receives the public key in the form the build takes (base64 DER).
bool MakeKeyPair(const std::string& path, std::string* publicKey, std::string* error);

// The private RSA key of a PEM file.
Pkey LoadPrivateKey(const std::string& path, std::string* error);

// The public half in the form the build takes.
std::string PublicKeyText(EVP_PKEY* key);

// RSA PKCS #1 v1.5 over SHA-256; empty on failure.
std::string SignBytes(EVP_PKEY* key, const std::string& bytes);

}  // namespace svt::sign
