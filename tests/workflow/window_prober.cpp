/*
 * A worker thread sends kProbe to the window every 20 ms until the destructor sets stop_ and then
 * waits for that thread to end.
 */
#include "tests/workflow/window_prober.h"

namespace svt::test {

WindowProber::WindowProber(HWND window) : window_(window) {
    thread_.reset(CreateThread(nullptr, 0, &Loop, this, 0, nullptr));
}

WindowProber::~WindowProber() {
    stop_ = true;
    const HANDLE thread = thread_.get();
    while (thread &&
           MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
}

DWORD WINAPI WindowProber::Loop(void* self) {
    auto* prober = static_cast<WindowProber*>(self);
    while (!prober->stop_) {
        DWORD_PTR result = 0;
        // The one-second timeout bounds how long stop_ can go unseen while the window doesn't
        // answer.
        SendMessageTimeoutW(prober->window_, kProbe, 0, 0, SMTO_NORMAL, 1000, &result);
        Sleep(20);
    }
    return 0;
}

}  // namespace svt::test
