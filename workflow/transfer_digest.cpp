#include "workflow/transfer_digest.h"

namespace svt {

void TransferDigest::Restart() {
    std::lock_guard guard(lock_);
    hash_.emplace();
    size_ = 0;
}

void TransferDigest::Written(const void* data, std::size_t size) {
    std::lock_guard guard(lock_);
    if (!hash_) return;
    hash_->Update(data, size);
    size_ += size;
}

std::optional<FileDigest> TransferDigest::Finish() {
    std::lock_guard guard(lock_);
    if (!hash_) return std::nullopt;
    const FileDigest digest{size_, hash_->Finish()};
    hash_.reset();
    return digest;
}

}  // namespace svt
