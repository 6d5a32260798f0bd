#include "workflow/transfer_digest.h"

namespace svt {

void TransferDigest::Restart() {
    std::lock_guard guard(lock_);
    hash_.emplace();
    size_ = 0;
    failed_ = !hash_->ok();
}

void TransferDigest::Written(const void* data, std::size_t size) {
    std::lock_guard guard(lock_);
    if (!hash_ || failed_) return;
    failed_ = !hash_->Update(data, size);
    size_ += size;
}

std::optional<FileDigest> TransferDigest::Finish() {
    std::lock_guard guard(lock_);
    if (!hash_) return std::nullopt;
    const std::optional<Sha256Digest> sha256 = failed_ ? std::nullopt : hash_->Finish();
    hash_.reset();
    if (!sha256) return std::nullopt;
    return FileDigest{size_, *sha256};
}

}  // namespace svt
