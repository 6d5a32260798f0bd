// The sizes of the files a run is about to fetch, asked on a worker thread of its own: each
// query may wait on the server up to the stall limit, through redirects, and the window must
// not wait with it.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "download/pending_work.h"
#include "download/request_failure.h"
#include "framework/unique_handle.h"

namespace svt {

class PendingSizes : public PendingWork {
  public:
    struct Answer {
        std::optional<std::uint32_t> size;  // none: unknown, and `failure` tells why
        RequestFailure failure;
    };
    // Asks one size after another in a session of its own. Returns ended at once when the
    // worker cannot be started.
    static std::shared_ptr<PendingSizes> Start(std::vector<std::string> urls, DWORD stallLimitMs);
    // Answers known before it was returned (a transport that asks in place).
    static std::shared_ptr<PendingSizes> Finished(std::vector<Answer> answers);

    HANDLE EndEvent() const override { return ended_.get(); }
    bool Ended() const override { return endedFlag_; }
    bool Cancelled() const override;
    void Cancel() override;

    // Valid once ended and not cancelled: one answer per URL in order, up to and including the
    // first that found no size (the later ones are not asked).
    std::vector<Answer> Answers() const;

    // The worker's part; public for its thread entry.
    void Run();

  private:
    PendingSizes();
    void MarkEnded();

    std::vector<std::string> urls_;
    DWORD stallLimitMs_ = 0;

    KernelHandle ended_;  // manual-reset
    std::atomic<bool> endedFlag_{false};
    mutable std::mutex lock_;
    bool cancelled_ = false;
    std::vector<Answer> answers_;
};

}  // namespace svt
