// Probes a window from a thread of its own: one sent message after another, each returning only
// once the window's thread has answered it. The window's procedure sees kProbe and tells by its
// own state whether the answer came in time.
#pragma once

#include <windows.h>

#include <atomic>

#include "framework/unique_handle.h"

namespace svt::test {

class WindowProber {
  public:
    static constexpr UINT kProbe = WM_APP + 7;

    explicit WindowProber(HWND window);
    // Lets the window's thread answer a probe under way while it waits for the thread's end.
    ~WindowProber();
    WindowProber(const WindowProber&) = delete;
    WindowProber& operator=(const WindowProber&) = delete;

  private:
    static DWORD WINAPI Loop(void* self);

    HWND window_;
    std::atomic<bool> stop_{false};
    KernelHandle thread_;
};

}  // namespace svt::test
