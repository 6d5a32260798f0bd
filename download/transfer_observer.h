// What a transfer's caller sees of the bytes while they are written: the signed patch sets hash
// each file as it arrives instead of reading it once more at the end.
#pragma once

#include <cstddef>

namespace svt {

// Called on the transfer's worker thread, one call at a time. The worker may outlive the caller's
// interest in the transfer, so the caller and the worker share the observer. The worker reads no
// further bytes while a call runs: slow work belongs on a thread of the observer's own.
class TransferObserver {
  public:
    virtual ~TransferObserver() = default;
    // The file is written from its first byte: nothing observed before belongs to it.
    virtual void Restart() = 0;
    // The file's next bytes, in file order, once they are written to it; `data` is the worker's
    // buffer and is reused after the call.
    virtual void Written(const void* data, std::size_t size) = 0;
};

}  // namespace svt
