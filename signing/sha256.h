// SHA-256 of bytes as they come, on the processor's SHA instructions where it has them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "signing/digest.h"
#include "signing/sha256_blocks.h"

namespace svt {

class Sha256 {
  public:
    Sha256();
    void Update(const void* data, std::size_t size);
    // The digest of everything given since the start.
    Sha256Digest Finish();

  private:
    void Reset();

    Sha256BlockFunction blocks_;
    Sha256State state_;
    std::uint8_t pending_[64];  // the start of a block not yet complete
    std::size_t pendingSize_ = 0;
    std::uint64_t length_ = 0;  // bytes given in all
};

std::optional<Sha256Digest> Sha256Of(std::string_view bytes);

struct FileDigest {
    std::uint64_t size = 0;
    Sha256Digest sha256{};
};

// Size and digest of a file, read once; nothing when it cannot be read.
std::optional<FileDigest> DigestOfFile(const std::wstring& path);

}  // namespace svt
