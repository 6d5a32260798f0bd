#include "signing/sha256.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/unique_handle.h"

namespace svt {

namespace {

constexpr DWORD kReadChunk = 1 << 20;
constexpr std::size_t kBlock = 64;
constexpr Sha256State kInitialState = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

}  // namespace

Sha256::Sha256() : blocks_(FastestSha256Blocks()) { Reset(); }

void Sha256::Reset() {
    std::memcpy(state_, kInitialState, sizeof state_);
    pendingSize_ = 0;
    length_ = 0;
}

void Sha256::Update(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    length_ += size;
    if (pendingSize_ > 0) {
        const std::size_t part = std::min(size, kBlock - pendingSize_);
        std::memcpy(pending_ + pendingSize_, bytes, part);
        pendingSize_ += part;
        bytes += part;
        size -= part;
        if (pendingSize_ < kBlock) return;
        blocks_(state_, pending_, 1);
        pendingSize_ = 0;
    }
    const std::size_t whole = size / kBlock;
    if (whole > 0) blocks_(state_, bytes, whole);
    bytes += whole * kBlock;
    size -= whole * kBlock;
    std::memcpy(pending_, bytes, size);
    pendingSize_ = size;
}

Sha256Digest Sha256::Finish() {
    // The padding: a one bit, zeros up to 8 bytes before a block's end, the length in bits.
    const std::uint64_t bits = length_ * 8;
    std::uint8_t tail[2 * kBlock] = {0x80};
    const std::size_t padding = (pendingSize_ < kBlock - 8 ? kBlock : 2 * kBlock) - pendingSize_;
    for (int i = 0; i < 8; ++i) tail[padding - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    Update(tail, padding);
    Sha256Digest digest;
    for (std::size_t i = 0; i < 8; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            digest[4 * i + j] = static_cast<std::uint8_t>(state_[i] >> (24 - 8 * j));
    Reset();
    return digest;
}

std::optional<Sha256Digest> Sha256Of(std::string_view bytes) {
    Sha256 hash;
    hash.Update(bytes.data(), bytes.size());
    return hash.Finish();
}

std::optional<FileDigest> DigestOfFile(const std::wstring& path) {
    const FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return std::nullopt;
    Sha256 hash;
    FileDigest result;
    std::vector<char> buffer(kReadChunk);
    DWORD got = 0;
    for (;;) {
        if (!ReadFile(file.get(), buffer.data(), kReadChunk, &got, nullptr)) return std::nullopt;
        if (got == 0) break;
        hash.Update(buffer.data(), got);
        result.size += got;
    }
    result.sha256 = hash.Finish();
    return result;
}

}  // namespace svt
