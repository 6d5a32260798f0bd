// The size and SHA-256 of exactly the bytes a transfer wrote to its file, hashed while they arrive,
// so that checking the file at its end reads nothing again. Past a file's first megabyte the
// transfer's worker only copies the bytes into a short queue; a hashing thread of the digest takes
// them from there, so receiving and writing go on while the hash catches up.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "download/transfer_observer.h"
#include "signing/sha256.h"

namespace svt {

class TransferDigest final : public TransferObserver {
  public:
    // The bytes queued for the hash at most (one piece being hashed, one being filled): a writer
    // ahead by more waits for the hash. Every megabyte here counts in the run's working set.
    static constexpr std::size_t kMaxQueuedBytes = 2u << 20;

    TransferDigest() = default;
    TransferDigest(const TransferDigest&) = delete;
    TransferDigest& operator=(const TransferDigest&) = delete;
    ~TransferDigest() override;

    void Restart() override;
    void Written(const void* data, std::size_t size) override;

    // Once the transfer is done: the digest of what it wrote since it last began writing, given
    // once, after the hash has taken every queued byte; nothing when it never began or the
    // provider failed (the file is then read whole).
    std::optional<FileDigest> Finish();

  private:
    void Enqueue(const char* data, std::size_t size, std::unique_lock<std::mutex>& guard);
    void WaitUntilHashed(std::unique_lock<std::mutex>& guard);
    void HashQueued();
    void StopHashing();

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::vector<char>> queue_;   // written, not yet hashed, in file order
    std::vector<std::vector<char>> spare_;  // hashed pieces kept for the next bytes
    std::size_t queuedBytes_ = 0;
    bool hashing_ = false;  // the hashing thread holds a piece taken from the queue
    bool stopping_ = false;
    std::thread hasher_;  // started once a file outgrows what the writer hashes itself

    // Touched by the hashing thread only while it holds a piece; by the others only when the
    // queue is empty and no piece is held (the writer hashes a small file's bytes itself, before
    // the thread starts).
    std::optional<Sha256> hash_;
    std::uint64_t size_ = 0;
    bool failed_ = false;
};

}  // namespace svt
