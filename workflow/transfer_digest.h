// The size and SHA-256 of exactly the bytes a transfer wrote to its file, hashed on the transfer's
// thread while they arrive, so that checking the file at its end reads nothing again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

#include "download/transfer_observer.h"
#include "signing/sha256.h"

namespace svt {

class TransferDigest final : public TransferObserver {
  public:
    void Restart() override;
    void Written(const void* data, std::size_t size) override;

    // Once the transfer is done: the digest of what it wrote since it last began writing, given
    // once; nothing when it never began or the provider failed (the file is then read whole).
    std::optional<FileDigest> Finish();

  private:
    std::mutex lock_;  // the worker writes, the window's thread finishes
    std::optional<Sha256> hash_;
    std::uint64_t size_ = 0;
    bool failed_ = false;
};

}  // namespace svt
