#include "skin/skin_button.h"

#include "framework/dpi_scale.h"
#include "framework/gdiplus_headers.h"
#include "framework/window_dpi.h"
#include "skin/mem_dc.h"

namespace svt {

namespace {

RECT ClientRect(HWND hwnd) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    return rc;
}

constexpr wchar_t kKeyboardCuesProperty[] = L"SvtKeyboardCues";

}  // namespace

// Kept on the top-level window as a property: not every system hides the focus frame until the
// keyboard is used (Wine does not), so the windows remember it themselves.
void ShowKeyboardCues(HWND window) {
    SetPropW(GetAncestor(window, GA_ROOT), kKeyboardCuesProperty, reinterpret_cast<HANDLE>(1));
}

void NoteKeyboardNavigation(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || !msg.hwnd) return;
    switch (msg.wParam) {
        case VK_TAB:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            ShowKeyboardCues(msg.hwnd);
            break;
        default:
            break;
    }
}

bool KeyboardCuesShown(HWND window) {
    return GetPropW(GetAncestor(window, GA_ROOT), kKeyboardCuesProperty) != nullptr;
}

void CSkinButton::PreSubclassWindow() {
    const LONG_PTR style = GetWindowLongPtrW(Hwnd(), GWL_STYLE);
    SetWindowLongPtrW(Hwnd(), GWL_STYLE, (style & ~LONG_PTR{0x1F}) | BS_OWNERDRAW);
    SetWindowPos(Hwnd(), nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CSkinButton::PreTranslateMessage(MSG& msg) {
    // An owner-drawn button reports a double click instead of a click: make it a second press.
    if (msg.message == WM_LBUTTONDBLCLK) msg.message = WM_LBUTTONDOWN;
    // Enter on the focused button presses it, as Space does; it never reaches the dialog, which
    // would take it for its own OK.
    if (msg.hwnd == Hwnd() && msg.wParam == VK_RETURN) {
        if (msg.message == WM_KEYDOWN && IsWindowEnabled(Hwnd()))
            SendMessageW(Hwnd(), BM_CLICK, 0, 0);
        if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_CHAR)
            return true;
    }
    return false;
}

bool CSkinButton::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message != WM_ERASEBKGND) return false;
    // The surface covers the whole button; erasing first would only flicker.
    result = 1;
    return true;
}

bool CSkinButton::OnReflectedMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_CTLCOLORBTN) {
        Prepare(reinterpret_cast<HDC>(wParam));
        result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
        return true;
    }
    if (message == WM_DRAWITEM) {
        DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        result = TRUE;
        return true;
    }
    return false;
}

void CSkinButton::CaptureBackground(int width, int height) {
    CaptureParentBehind(Hwnd(), background_, width, height);
}

void CSkinButton::Prepare(HDC queried) {
    if (prepared_) return;
    const RECT rc = ClientRect(Hwnd());
    const int w = rc.right, h = rc.bottom;
    CMyMemDC canvas(queried, &rc);
    if (!background_.exists()) CaptureBackground(w, h);
    // The pictures are drawn for 96 DPI: on a denser screen they grow with the button.
    const UINT dpi = WindowDpi(Hwnd());
    {
        Gdiplus::Graphics graphics(canvas.dc());
        if (dpi != kBaseDpi) {
            graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
            graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHighQuality);
        }
        for (int state = kNormal; state < kStateCount; ++state) {
            Surface& surface = surfaces_[state];
            if (surface.exists()) continue;
            if (state == kHover && !hasHoverImage) continue;
            BitBlt(canvas, 0, 0, w, h, background_.dc.get(), 0, 0, SRCCOPY);
            if (Gdiplus::Bitmap* image = images[state] ? images[state]->bitmap() : nullptr)
                graphics.DrawImage(image, 0, 0, ScaleForDpi(image->GetWidth(), dpi),
                                   ScaleForDpi(image->GetHeight(), dpi));
            graphics.Flush(Gdiplus::FlushIntentionSync);
            surface.Create(canvas, w, h);
            BitBlt(surface.dc.get(), 0, 0, w, h, canvas, 0, 0, SRCCOPY);
        }
    }
    // The canvas reaches the screen before DrawItem does: let it carry the current picture.
    const bool disabled = !IsWindowEnabled(Hwnd());
    if (surfaces_[StateToDraw(disabled)].exists())
        BitBlt(canvas, 0, 0, w, h, surfaces_[StateToDraw(disabled)].dc.get(), 0, 0, SRCCOPY);
    prepared_ = true;
}

void CSkinButton::ForgetPictures() {
    prepared_ = false;
    background_.Release();
    for (Surface& surface : surfaces_) surface.Release();
    InvalidateRect(Hwnd(), nullptr, FALSE);
}

CSkinButton::State CSkinButton::StateToDraw(bool disabled) const {
    if (disabled && images[kDisabled]) return kDisabled;
    if (hover) return toggled ? kToggledHover : kHover;
    return toggled ? kToggled : kNormal;
}

void CSkinButton::DrawItem(const DRAWITEMSTRUCT& item) {
    const Surface& surface = surfaces_[StateToDraw((item.itemState & ODS_DISABLED) != 0)];
    if (!surface.exists()) return;  // a state never composed keeps the previous pixels
    const RECT rc = ClientRect(Hwnd());
    BitBlt(item.hDC, 0, 0, rc.right, rc.bottom, surface.dc.get(), 0, 0, SRCCOPY);
    // The keyboard's focus shows as a thin light frame inside the picture; the system hides it
    // until the keyboard is used.
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT) &&
        KeyboardCuesShown(Hwnd()))
        DrawFocusCue(item.hDC, rc.right, rc.bottom);
}

void CSkinButton::DrawFocusCue(HDC dc, int width, int height) {
    if (width < 4 || height < 4) return;
    Gdiplus::Graphics graphics(dc);
    const Gdiplus::Pen light(Gdiplus::Color(220, 255, 255, 255), 1.0f);
    const Gdiplus::Pen shade(Gdiplus::Color(140, 0, 0, 0), 1.0f);
    graphics.DrawRectangle(&shade, 0, 0, width - 1, height - 1);
    graphics.DrawRectangle(&light, 1, 1, width - 3, height - 3);
}

}  // namespace svt
