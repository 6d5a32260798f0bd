/*
 * Drains the thread's queue without a message loop, so that each windowed message reaches its
 * window procedure at once.
 */
#include "framework/pending_messages.h"

#include <windows.h>

namespace svt {

void DeliverPendingMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (msg.hwnd) SendMessageW(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    }
}

}  // namespace svt
