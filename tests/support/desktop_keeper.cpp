// Keeps Wine's desktop process running for a whole test run, as Windows always has its desktop.
// Without it the desktop ends whenever no program has a window for a moment, and the next test
// program that opens one starts it again: the desktop then holds that program's output open, and
// ctest waits for it until the desktop ends, minutes later or never within the test's time.
// It holds one hidden window (no pixel of the shared display is drawn) until it is ended.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                        nullptr, nullptr);
    if (!window) return 1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}
