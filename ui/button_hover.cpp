/*
 * On each mouse move, walks the buttons in the order they were added and sets each hover flag from
 * whether the screen-space cursor lies in that button's window rectangle. A false-to-true change
 * plays the enter sound, and every visited button repaints.
 */
#include "ui/button_hover.h"

namespace svt {

void ButtonHover::Add(CSkinButton& button, bool keepWhilePushed) {
    buttons_.push_back({&button, keepWhilePushed});
}

void ButtonHover::OnMouseMove(POINT cursor) {
    for (const Entry& entry : buttons_) {
        HWND hwnd = entry.button->Hwnd();
        if (!hwnd) continue;
        const bool pushed = (SendMessageW(hwnd, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
        // A held switch is skipped entirely, so its flag and look stay as they were until it is
        // released.
        if (entry.keepWhilePushed && pushed) continue;
        RECT place{};
        GetWindowRect(hwnd, &place);
        const bool inside = PtInRect(&place, cursor) != FALSE;
        if (inside && !entry.button->hover && enterSound_) enterSound_();
        entry.button->hover = inside;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

}  // namespace svt
