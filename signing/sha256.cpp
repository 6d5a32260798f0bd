/*
 * Computes SHA-256 through the platform CryptoAPI. A Sha256 object owns one hash handle. Update
 * feeds bytes to it in pieces, and Finish reads the digest and then drops the handle, so any later
 * Update or Finish on the same object fails. Sha256Of hashes one buffer with a single object, and
 * DigestOfFile streams a file through one while counting its bytes.
 */
#include "signing/sha256.h"

#include <vector>

namespace svt {

namespace {

// Each CryptHashData call takes a DWORD length, so this 1,048,576-byte cap limits every call; it
// also sizes the file read buffer.
constexpr DWORD kReadChunk = 1 << 20;

}  // namespace

Sha256::Sha256() {
    const HCRYPTPROV provider = SharedAesProvider();
    // Without a provider, or if creation fails, hash_ stays empty, so ok() is false and Update and
    // Finish report failure.
    if (provider) CryptCreateHash(provider, CALG_SHA_256, 0, 0, hash_.put());
}

bool Sha256::Update(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const BYTE*>(data);
    while (size > 0) {
        // For example, a size of 2,500,000 goes in as 1,048,576, then 1,048,576, then 402,848. A
        // size of 0 returns true without using the handle.
        const DWORD part = size > kReadChunk ? kReadChunk : static_cast<DWORD>(size);
        if (!hash_ || !CryptHashData(hash_.get(), bytes, part, 0)) return false;
        bytes += part;
        size -= part;
    }
    return true;
}

std::optional<Sha256Digest> Sha256::Finish() {
    Sha256Digest digest{};
    DWORD length = static_cast<DWORD>(digest.size());
    // The call must succeed and must also write exactly the digest's size, otherwise there is no
    // result.
    if (!hash_ || !CryptGetHashParam(hash_.get(), HP_HASHVAL, digest.data(), &length, 0) ||
        length != digest.size())
        return std::nullopt;
    hash_.reset();
    return digest;
}

std::optional<Sha256Digest> Sha256Of(std::string_view bytes) {
    Sha256 hash;
    if (!hash.Update(bytes.data(), bytes.size())) return std::nullopt;
    return hash.Finish();
}

std::optional<FileDigest> DigestOfFile(const std::wstring& path, const std::atomic<bool>* stop) {
    const FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return std::nullopt;
    Sha256 hash;
    FileDigest result;
    std::vector<char> buffer(kReadChunk);
    DWORD got = 0;
    for (;;) {
        // The flag is checked before every read, including the final zero-byte one, so a stop set
        // while the last piece is hashed still yields nothing.
        if (stop && *stop) return std::nullopt;
        if (!ReadFile(file.get(), buffer.data(), kReadChunk, &got, nullptr)) return std::nullopt;
        if (got == 0) break;
        if (!hash.Update(buffer.data(), got)) return std::nullopt;
        // This counts only the bytes actually hashed, in 64 bits.
        result.size += got;
    }
    const std::optional<Sha256Digest> digest = hash.Finish();
    if (!digest) return std::nullopt;
    result.sha256 = *digest;
    return result;
}

}  // namespace svt
