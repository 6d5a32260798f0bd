/*
 * Makes, stores, loads and uses the RSA signing key through OpenSSL's EVP interface. MakeKeyPair
 * generates a key, writes its private half to a new PEM file and returns the public half as base64
 * DER. LoadPrivateKey reads such a file back and accepts only RSA keys of 2048 bits or more.
 * SignBytes signs a buffer with SHA-256. OpenSSL objects sit in owners, so each early return frees
 * them.
 */
#include "tools/sign/key_pair.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace svt::sign {

namespace {

std::string OpenSslError() {
    // Takes the earliest error in the thread's queue. An empty queue yields a fixed text.
    const unsigned long code = ERR_get_error();
    if (code == 0) return "unknown OpenSSL error";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

std::string Base64(const std::vector<unsigned char>& bytes) {
    // Reserves four characters per three bytes plus the terminator EVP_EncodeBlock writes. For
    // example, 5 bytes reserve 9; the call returns 8, and the resize drops the terminator.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                  static_cast<int>(bytes.size()));
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

Pkey GenerateRsaKey() {
    PkeyContext context(EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr));
    EVP_PKEY* key = nullptr;
    if (!context || EVP_PKEY_keygen_init(context.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_keygen_bits(context.get(), kKeyBits) <= 0 ||
        EVP_PKEY_keygen(context.get(), &key) <= 0)
        return nullptr;
    return Pkey(key);
}

// Creates the file for the owner only, and only when nothing is there yet.
bool WritePrivateKey(const std::string& path, EVP_PKEY* key, std::string* error) {
    // O_EXCL makes the open fail when the path exists, and 0600 limits the new file to its owner.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        *error = "cannot create the key file " + path + ": " + std::strerror(errno);
        return false;
    }
    FILE* file = fdopen(fd, "w");
    const bool written =
        file && PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // After fdopen the stream owns the descriptor, so fclose closes it. The descriptor is closed
    // directly only when fdopen failed.
    const bool closed = file ? std::fclose(file) == 0 : close(fd) == 0;
    if (written && closed) return true;
    // Removes the incomplete file. Because of O_EXCL, it can only be one this call created.
    std::remove(path.c_str());
    *error = "cannot write the key file " + path;
    return false;
}

}  // namespace

std::string PublicKeyText(EVP_PKEY* key) {
    // The first call, with no buffer, only measures the DER encoding. The second fills the buffer
    // and advances `out`.
    const int size = i2d_PUBKEY(key, nullptr);
    if (size <= 0) return {};
    std::vector<unsigned char> der(static_cast<std::size_t>(size));
    unsigned char* out = der.data();
    i2d_PUBKEY(key, &out);
    return Base64(der);
}

bool MakeKeyPair(const std::string& path, std::string* publicKey, std::string* error) {
    const Pkey key = GenerateRsaKey();
    if (!key) {
        *error = "cannot make a key pair: " + OpenSslError();
        return false;
    }
    if (!WritePrivateKey(path, key.get(), error)) return false;
    *publicKey = PublicKeyText(key.get());
    return true;
}

Pkey LoadPrivateKey(const std::string& path, std::string* error) {
    const Bio file(BIO_new_file(path.c_str(), "r"));
    if (!file) {
        *error = "cannot read the key file " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    // No pass phrase prompt: a protected key is refused like an unreadable one.
    pem_password_cb* noPassPhrase = [](char*, int, int, void*) { return 0; };
    Pkey key(PEM_read_bio_PrivateKey(file.get(), nullptr, noPassPhrase, nullptr));
    if (!key) {
        *error = "the key file " + path + " holds no private key";
        return nullptr;
    }
    // The patcher checks RSA signatures only; a key of another kind would sign in vain.
    if (EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA || EVP_PKEY_get_bits(key.get()) < 2048) {
        *error = "the key file " + path + " holds no RSA key of 2048 bits or more";
        return nullptr;
    }
    return key;
}

std::string SignBytes(EVP_PKEY* key, const std::string& bytes) {
    MdContext context(EVP_MD_CTX_new());
    std::size_t size = 0;
    // The first EVP_DigestSign, with no buffer, reports the largest signature size. The second
    // writes the signature and sets `size` to its actual length.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key) != 1 ||
        EVP_DigestSign(context.get(), nullptr, &size,
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != 1)
        return {};
    std::string signature(size, '\0');
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != 1)
        return {};
    signature.resize(size);
    return signature;
}

}  // namespace svt::sign
