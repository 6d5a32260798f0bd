/*
 * Draws a progress bar. SetPos stores the position and computes the bar width from the bounds and
 * the client width. It forces an immediate repaint only when that width differs from the last one,
 * and WM_SIZE resets the last width. Paint fills the bar and the rest of the control into an
 * off-screen canvas, and the background erase is skipped.
 */
#include "skin/progress_ctrl.h"

#include "framework/gdi.h"
#include "skin/mem_dc.h"

namespace svt {

namespace {

void Fill(HDC dc, const RECT& rc, COLORREF colour) {
    // A zero or negative width is skipped, which also covers an empty bar or an empty remainder.
    if (rc.right <= rc.left) return;
    BrushHandle brush(CreateSolidBrush(colour));
    FillRect(dc, &rc, brush.get());
}

}  // namespace

int BarWidth(int position, int lower, int upper, int clientWidth) {
    // Equal bounds would divide by zero.
    if (upper == lower) return 0;
    // For example, position 30 in 0..100 with a width of 200 gives 0.3 × 200 = 60. The result is
    // truncated and not clamped.
    const double fraction = static_cast<double>(position - lower) / (upper - lower);
    return static_cast<int>(fraction * clientWidth);
}

CMyProgressCtrl::CMyProgressCtrl()
    : barColour(GetSysColor(COLOR_HIGHLIGHT)), backgroundColour(GetSysColor(COLOR_WINDOW)) {}

int CMyProgressCtrl::SetPos(int position) {
    if (!Hwnd()) return -1;
    const int previous = position_;
    position_ = position;
    RECT rc{};
    GetClientRect(Hwnd(), &rc);
    const int width = BarWidth(position, lower, upper, rc.right - rc.left);
    // For example, with a width of 50 in 0..100, positions 30 and 31 both give 15, so the second
    // call repaints nothing.
    if (width != lastBarWidth_) {
        lastBarWidth_ = width;
        RedrawWindow(Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    return previous;
}

bool CMyProgressCtrl::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_PAINT:
            Paint();
            result = 0;
            return true;
        case WM_ERASEBKGND:
            result = 1;  // the paint covers the whole control
            return true;
        case WM_SIZE:
            result = DefaultProc(message, wParam, lParam);
            // Any position inside the range gives a width of at least 0, so -1 cannot match it and
            // the next such SetPos repaints at the new size.
            lastBarWidth_ = -1;
            return true;
        default:
            return false;
    }
}

void CMyProgressCtrl::Paint() {
    // An empty range paints nothing, but the paint request still ends here.
    PaintDC paint(Hwnd());
    // A reversed range is treated as empty too. The PaintDC already exists, so the paint request
    // is still validated.
    if (lower >= upper) return;
    RECT rc{};
    GetClientRect(Hwnd(), &rc);
    const double fraction = static_cast<double>(position_ - lower) / (upper - lower);
    // Unlike BarWidth, this result is clamped to the client area, so positions outside the range
    // paint a full or an empty bar.
    int barRight = rc.left + static_cast<int>((rc.right - rc.left) * fraction);
    if (barRight < rc.left) barRight = rc.left;
    if (barRight > rc.right) barRight = rc.right;

    // Both fills go to the memory canvas, which is copied to the window when it ends, before the
    // PaintDC declared ahead of it ends.
    CMemProgressDC canvas(paint.get());
    SetBkMode(canvas, TRANSPARENT);
    Fill(canvas, {rc.left, rc.top, barRight, rc.bottom}, barColour);
    Fill(canvas, {barRight, rc.top, rc.right, rc.bottom}, backgroundColour);
}

}  // namespace svt
