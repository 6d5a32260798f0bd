// Owners for the OpenSSL objects the signing tool uses.
#pragma once

#include <openssl/bio.h>
#include <openssl/evp.h>

#include <memory>

namespace svt::sign {

// Frees the key when a Pkey is destroyed or reset.
struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// Frees a key generation context when its owner goes.
struct PkeyContextFree {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
using PkeyContext = std::unique_ptr<EVP_PKEY_CTX, PkeyContextFree>;

// Frees the digest context used for hashing and signing.
struct MdContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using MdContext = std::unique_ptr<EVP_MD_CTX, MdContextFree>;

// Frees the BIO, such as a file opened for reading.
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Bio = std::unique_ptr<BIO, BioFree>;

}  // namespace svt::sign
