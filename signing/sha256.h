// SHA-256 through the platform's crypto provider.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "signing/crypt_handles.h"
#include "signing/digest.h"

namespace svt {

// Hashes bytes as they come; Finish gives the digest once.
class Sha256 {
  public:
    Sha256();
    bool ok() const { return static_cast<bool>(hash_); }
    bool Update(const void* data, std::size_t size);
    std::optional<Sha256Digest> Finish();

  private:
    CryptHash hash_;
};

std::optional<Sha256Digest> Sha256Of(std::string_view bytes);

struct FileDigest {
    std::uint64_t size = 0;
    Sha256Digest sha256{};
};

// Size and digest of a file, read once; nothing when it cannot be read, or when `stop` was set
// before the last of its pieces (a worker that must end soon after it is asked to).
std::optional<FileDigest> DigestOfFile(const std::wstring& path,
                                       const std::atomic<bool>* stop = nullptr);

}  // namespace svt
