// What the transfer benchmarks share: a window that receives a transfer's notifications, and a
// wait for the notification that ends it.
#pragma once

#include <windows.h>

#include "download/transfer_notify.h"

namespace svt::bench {

// A message-only window of its own class; the transfers post their notifications to it.
inline HWND CreateMessageWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"SvtBenchTransfer";
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           windowClass.hInstance, nullptr);
}

// The code that ended the transfer (done, cancelled, failed or not started).
inline WPARAM AwaitTransferEnd() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message != WM_TRANSFER_NOTIFY) continue;
        switch (message.wParam) {
            case TRANSFER_DONE:
            case TRANSFER_CANCELLED:
            case TRANSFER_FAILED:
            case TRANSFER_NOT_STARTED:
                return message.wParam;
        }
    }
    return TRANSFER_FAILED;
}

}  // namespace svt::bench
