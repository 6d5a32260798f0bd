/*
 * Paints a static label by drawing its text over a copy of the parent's pixels behind it, so the
 * label appears to have no background. The parent reflects WM_CTLCOLORSTATIC to Compose, which
 * builds or reuses the finished picture in text_. WM_DRAWITEM then reaches DrawItem, which only
 * copies that picture. Surface bundles a memory context and its bitmap, and selects back the
 * original objects before freeing either one. The first query draws with the canvas's font; each
 * later query redraws only when the text has changed or the picture has been forgotten.
 */
#include "skin/skin_static.h"

#include "framework/font_face.h"
#include "skin/mem_dc.h"

namespace svt {

namespace {

// Texts are kept to what the label was made for.
constexpr int kMaxText = 259;

RECT ClientRect(HWND hwnd) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    return rc;
}

// DT_NOPREFIX shows '&' as it is written instead of underlining the next character.
void DrawLabel(HDC dc, const std::wstring& text, COLORREF colour, RECT rc) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rc,
              DT_SINGLELINE | DT_LEFT | DT_TOP | DT_NOPREFIX);
}

}  // namespace

// Release runs first, so calling Create again frees the old context and bitmap. previous keeps the
// context's original bitmap so it can be selected back later.
void Surface::Create(HDC compatibleWith, int width, int height) {
    Release();
    dc.reset(CreateCompatibleDC(compatibleWith));
    bitmap.reset(CreateCompatibleBitmap(compatibleWith, width, height));
    previous = SelectObject(dc.get(), bitmap.get());
}

void Surface::SelectFont(HFONT font) {
    if (!dc || !font) return;
    const HGDIOBJ replaced = SelectObject(dc.get(), font);
    // Only the first font replaced is kept, which is the context's own. Repeated calls still
    // restore that font, not one that was selected in between.
    if (!previousFont) previousFont = replaced;
}

void Surface::DeselectFont() {
    if (dc && previousFont) SelectObject(dc.get(), previousFont);
    previousFont = nullptr;
}

// Both the font and the bitmap are selected out before the context and bitmap are freed, because
// GDI will not delete an object that is still selected into a context.
void Surface::Release() {
    DeselectFont();
    if (dc && previous) SelectObject(dc.get(), previous);
    previous = nullptr;
    dc.reset();
    bitmap.reset();
}

void CSkinStatic::PreSubclassWindow() {
    const LONG_PTR style = GetWindowLongPtrW(Hwnd(), GWL_STYLE);
    // The low five bits hold the static's type, so they are cleared before SS_OWNERDRAW is set.
    // That makes the parent send WM_DRAWITEM, and SS_NOTIFY makes the control report clicks to its
    // parent.
    SetWindowLongPtrW(Hwnd(), GWL_STYLE, (style & ~LONG_PTR{0x1F}) | SS_OWNERDRAW | SS_NOTIFY);
}

void CSkinStatic::CreateTextFont(int height, int width, const std::wstring& face) {
    // The old font is selected out of text_ first, so the context never holds a font that has been
    // deleted.
    text_.DeselectFont();
    font_.reset(CreateHangulCapableFont(face, height, width, FW_NORMAL));
}

std::wstring CSkinStatic::WindowText() const {
    // One extra slot keeps the text terminated. Longer texts are cut to kMaxText characters.
    wchar_t buffer[kMaxText + 1] = {};
    GetWindowTextW(Hwnd(), buffer, kMaxText + 1);
    return buffer;
}

bool CSkinStatic::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_SETTEXT:
            // The default handler stores the text first, and then the invalidation leads to a new
            // query in which Compose sees the changed text.
            result = DefaultProc(message, wParam, lParam);
            InvalidateRect(Hwnd(), nullptr, TRUE);
            return true;
        case WM_ERASEBKGND:
            result = 0;  // the text surface covers everything
            return true;
        default:
            return false;
    }
}

bool CSkinStatic::OnReflectedMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_CTLCOLORSTATIC) {
        Compose(reinterpret_cast<HDC>(wParam));
        // The null brush stops any background fill from covering the picture that has just been
        // composed.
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

void CaptureParentBehind(HWND control, Surface& into, int width, int height) {
    HWND parent = GetParent(control);
    RECT mine{};
    GetWindowRect(control, &mine);
    // The control's screen rectangle is changed into the parent's client coordinates.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&mine), 2);
    WindowDC parentDc(parent);
    into.Create(parentDc.get(), width, height);
    HDC surface = into.dc.get();
    POINT origin{};
    // Shifting the origin by the control's offset makes the parent's client painting land with the
    // part behind the control at (0,0). For example, a control at (40,20) uses an origin of
    // (-40,-20).
    SetViewportOrgEx(surface, -mine.left, -mine.top, &origin);
    const bool printed =
        SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface), PRF_CLIENT) != 0;
    SetViewportOrgEx(surface, origin.x, origin.y, nullptr);
    // When the parent does not handle WM_PRINTCLIENT, the pixels are copied from what the parent's
    // context holds.
    if (!printed)
        BitBlt(surface, 0, 0, width, height, parentDc.get(), mine.left, mine.top, SRCCOPY);
}

// The parent's pixels behind us, the window's picture: taken once, and again after
// ForgetPicture (the parent may not be painted yet when we are first asked).
void CSkinStatic::CaptureBackground(int w, int h) {
    CaptureParentBehind(Hwnd(), background_, w, h);
}

void CSkinStatic::ForgetPicture() {
    text_.Release();
    background_.Release();
    InvalidateRect(Hwnd(), nullptr, TRUE);
}

void CSkinStatic::Compose(HDC queried) {
    const RECT rc = ClientRect(Hwnd());
    const int w = rc.right, h = rc.bottom;
    CMyMemDC canvas(queried, &rc);

    // The first query uses the canvas's current font and leaves lastText_ empty, so the second
    // query always composes again with font_.
    if (!paintedOnce_) {
        if (!background_.exists()) CaptureBackground(w, h);
        if (!text_.exists()) {
            BitBlt(canvas, 0, 0, w, h, background_.dc.get(), 0, 0, SRCCOPY);
            DrawLabel(canvas, WindowText(), textColor, rc);
            text_.Create(canvas, w, h);
            BitBlt(text_.dc.get(), 0, 0, w, h, canvas, 0, 0, SRCCOPY);
        }
        // The last text stays empty, so the next query composes again with our own font.
        paintedOnce_ = true;
        return;
    }

    const std::wstring text = WindowText();
    // Nothing is redrawn while the text is the same and the picture still exists. In that case the
    // stored picture is simply copied.
    if (text != lastText_ || !text_.exists()) {
        if (!background_.exists()) CaptureBackground(w, h);
        BitBlt(canvas, 0, 0, w, h, background_.dc.get(), 0, 0, SRCCOPY);
        text_.Create(canvas, w, h);
        // The label is drawn onto text_ itself with font_ selected, on top of the background
        // copied from the canvas.
        text_.SelectFont(font_.get());
        BitBlt(text_.dc.get(), 0, 0, w, h, canvas, 0, 0, SRCCOPY);
        DrawLabel(text_.dc.get(), text, textColor, rc);
    }
    lastText_ = text;
    // The canvas reaches the screen before DrawItem does: let it carry the finished label rather
    // than an empty bitmap, so the label never flashes black.
    BitBlt(canvas, 0, 0, w, h, text_.dc.get(), 0, 0, SRCCOPY);
}

void CSkinStatic::DrawItem(const DRAWITEMSTRUCT& item) {
    // Nothing is drawn before Compose has made the picture, or after ForgetPicture has dropped it.
    if (!text_.exists()) return;
    const RECT rc = ClientRect(Hwnd());
    BitBlt(item.hDC, 0, 0, rc.right, rc.bottom, text_.dc.get(), 0, 0, SRCCOPY);
}

}  // namespace svt
