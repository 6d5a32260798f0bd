// An empty 1024 x 576 window under the same Wine as the patcher, the floor its memory is measured
// against: it shows the window, lets it paint for a moment, prints its peak working set in KB
// and ends. With --stay it stays open until it is killed instead, so that Wine's desktop process
// keeps running between the runs of a benchmark, as Windows' desktop always does.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "framework/process_memory.h"

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

// Delivers the window's messages for `ms` milliseconds (for ever when 0).
void Pump(DWORD ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    MSG message;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        if (ms != 0 && now >= end) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms == 0 ? INFINITE : DWORD(end - now),
                                  QS_ALLINPUT);
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) return;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const bool stay = argc > 1 && std::wcscmp(argv[1], L"--stay") == 0;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"SvtEmptyWindow";
    if (!RegisterClassW(&windowClass)) return 1;
    RECT frame{0, 0, 1024, 576};
    const DWORD style = WS_POPUP | WS_VISIBLE;
    AdjustWindowRect(&frame, style, FALSE);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"empty", style, 0, 0,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
    if (!window) return 1;
    UpdateWindow(window);
    Pump(stay ? 0 : 1500);
    if (!stay) std::printf("%zu\n", svt::PeakWorkingSetBytes() / 1024);
    return 0;
}
