#include "framework/window_dpi.h"

#include "framework/dpi_scale.h"

namespace svt {

UINT WindowDpi(HWND window) {
    // Looked up, not linked: the query came with Windows 10 1607.
    using Query = UINT(WINAPI*)(HWND);
    static const Query query = reinterpret_cast<Query>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    const UINT dpi = query && window ? query(window) : 0;
    return dpi ? dpi : kBaseDpi;
}

}  // namespace svt
