/*
 * Adds WS_EX_LAYERED by OR-ing it into the window's current extended style.
 */
#include "skin/layered_style.h"

namespace svt {

void SetLayeredStyle(HWND hwnd) {
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    SetWindowLongPtrW(hwnd, GWL_EXSTYLE, style | WS_EX_LAYERED);
}

}  // namespace svt
