/*
 * Moves a borderless window by the cursor's travel between queued messages while a drag is on.
 */
#include "ui/window_drag.h"

namespace svt {

void WindowDrag::Start(POINT cursor) {
    dragging_ = true;
    last_ = cursor;
}

void WindowDrag::Follow(HWND window, POINT cursor) {
    if (!dragging_) return;
    // Cursor from (100, 100) to (110, 95) moves the window 10 right, 5 up.
    const int dx = cursor.x - last_.x, dy = cursor.y - last_.y;
    last_ = cursor;
    if (dx == 0 && dy == 0) return;
    RECT place{};
    GetWindowRect(window, &place);
    SetWindowPos(window, nullptr, place.left + dx, place.top + dy, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace svt
