#include "workflow/transfer_digest.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace svt {

namespace {

// Small writes are gathered into pieces of this size: fewer hand-overs, larger hash calls.
constexpr std::size_t kPieceSize = 1u << 20;
// A file's first bytes up to this many are hashed by the writer itself, before any thread starts.
constexpr std::size_t kHashedInPlaceBytes = 1u << 20;

}  // namespace

TransferDigest::~TransferDigest() { StopHashing(); }

void TransferDigest::Restart() {
    std::unique_lock guard(lock_);
    // What the previous attempt queued belongs to no file: let it pass, then begin anew.
    WaitUntilHashed(guard);
    hash_.emplace();
    size_ = 0;
    failed_ = !hash_->ok();
}

void TransferDigest::Written(const void* data, std::size_t size) {
    std::unique_lock guard(lock_);
    if (!hash_ || failed_ || size == 0) return;
    // A small file is hashed right here: a thread of its own would cost more than it saves.
    if (!hasher_.joinable() && size_ + size <= kHashedInPlaceBytes) {
        failed_ = !hash_->Update(data, size);
        size_ += size;
        return;
    }
    if (!hasher_.joinable()) hasher_ = std::thread([this] { HashQueued(); });
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        changed_.wait(guard, [this] { return queuedBytes_ < kMaxQueuedBytes; });
        // A finish may have come while this waited: the bytes then belong to nothing.
        if (!hash_ || failed_) return;
        const std::size_t part = std::min(size, kMaxQueuedBytes - queuedBytes_);
        Enqueue(bytes, part, guard);
        bytes += part;
        size -= part;
    }
}

void TransferDigest::Enqueue(const char* data, std::size_t size, std::unique_lock<std::mutex>&) {
    queuedBytes_ += size;
    while (size > 0) {
        if (queue_.empty() || queue_.back().size() == kPieceSize) {
            std::vector<char> piece;
            if (!spare_.empty()) {
                piece = std::move(spare_.back());
                spare_.pop_back();
            }
            piece.clear();
            piece.reserve(kPieceSize);
            queue_.push_back(std::move(piece));
        }
        std::vector<char>& back = queue_.back();
        const std::size_t part = std::min(size, kPieceSize - back.size());
        back.insert(back.end(), data, data + part);
        data += part;
        size -= part;
    }
    changed_.notify_all();
}

void TransferDigest::WaitUntilHashed(std::unique_lock<std::mutex>& guard) {
    changed_.wait(guard, [this] { return queue_.empty() && !hashing_; });
}

void TransferDigest::HashQueued() {
    std::unique_lock guard(lock_);
    for (;;) {
        changed_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        std::vector<char> piece = std::move(queue_.front());
        queue_.pop_front();
        hashing_ = true;
        guard.unlock();
        const bool hashed = hash_->Update(piece.data(), piece.size());
        guard.lock();
        hashing_ = false;
        failed_ = failed_ || !hashed;
        size_ += piece.size();
        queuedBytes_ -= piece.size();
        spare_.push_back(std::move(piece));
        changed_.notify_all();
    }
}

void TransferDigest::StopHashing() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (hasher_.joinable()) hasher_.join();
}

std::optional<FileDigest> TransferDigest::Finish() {
    std::unique_lock guard(lock_);
    WaitUntilHashed(guard);
    if (!hash_) return std::nullopt;
    const std::optional<Sha256Digest> sha256 = failed_ ? std::nullopt : hash_->Finish();
    hash_.reset();
    if (!sha256) return std::nullopt;
    return FileDigest{size_, *sha256};
}

}  // namespace svt
