// The kept archives of a signed set are read whole and hashed before they are used, which takes
// seconds for a large patch: on a worker of its own, so that the window answers meanwhile and can
// be closed. The worker posts the window a message once it is done.
#pragma once

#include <windows.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "framework/unique_handle.h"
#include "signing/sha256.h"

namespace svt {

class KeptArchiveCheck {
  public:
    // Hashes the files at `paths` one after another, then posts `message` with `step` to
    // `window`. Without a worker (none could be started) the files are hashed here, and the
    // message is posted all the same.
    KeptArchiveCheck(std::vector<std::wstring> paths, HWND window, UINT message, WPARAM step);
    // Stops the worker after the piece under way and waits for it.
    ~KeptArchiveCheck();
    KeptArchiveCheck(const KeptArchiveCheck&) = delete;
    KeptArchiveCheck& operator=(const KeptArchiveCheck&) = delete;

    bool Ended() const { return ended_; }
    // Once ended: the digest of each path in order; none for a file that could not be read.
    const std::vector<std::optional<FileDigest>>& digests() const { return digests_; }

  private:
    static DWORD WINAPI Main(void* self);
    void Run();

    std::vector<std::wstring> paths_;
    HWND window_;
    UINT message_;
    WPARAM step_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
    std::vector<std::optional<FileDigest>> digests_;
    KernelHandle thread_;
};

}  // namespace svt
