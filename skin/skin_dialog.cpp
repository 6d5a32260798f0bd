/*
 * Draws a dialog's frame, caption buttons, icon and title from the skin store's bitmaps, because
 * the dialog handles the non-client messages itself instead of the system. LoadFrame reads the
 * pieces once at WM_INITDIALOG, and ShapeNewWindow then makes the frame be sized again and gives
 * the window its rounded region. Each repaint goes through DrawSkinFrame, which runs ComposeFrame
 * and then DrawTitle on an off-screen bitmap. The caption buttons are hit-tested from the
 * pre-translated mouse messages, and pressed_ links the button-down to the release. The client
 * area is painted in the key colour, and MakeLayeredOnce turns that colour transparent on the
 * first move.
 */
#include "skin/skin_dialog.h"

#include <string>

#include "framework/text.h"
#include "skin/global.h"
#include "skin/skin_button.h"

namespace svt {

namespace {

// Skin bitmaps of the caption buttons.
constexpr int kMinimizeBitmap = 8, kMaximizeBitmap = 9, kRestoreBitmap = 10, kExitBitmap = 11;
constexpr int kPressedOffset = 4;  // 12..15: the same buttons pressed
constexpr int kCaptionIconSize = 24;
// The smallest size that WM_GETMINMAXINFO lets the user drag the window to.
constexpr POINT kMinimumTrackSize{240, 100};

// The context of the whole window, frame included.
class FrameDC {
  public:
    // GetWindowDC covers the non-client area as well, so (0,0) is the window's top-left corner and
    // not the client's. The copy operations are deleted so that one context is never released
    // twice.
    explicit FrameDC(HWND hwnd) : hwnd_(hwnd), dc_(GetWindowDC(hwnd)) {}
    ~FrameDC() {
        if (dc_) ReleaseDC(hwnd_, dc_);
    }
    FrameDC(const FrameDC&) = delete;
    FrameDC& operator=(const FrameDC&) = delete;

    HDC get() const { return dc_; }

  private:
    HWND hwnd_;
    HDC dc_;
};

// PtInRect counts the left and top edges as inside and the right and bottom edges as outside,
// which matches CaptionButtonRects.
bool Inside(const RECT& rc, POINT pt) { return PtInRect(&rc, pt) != FALSE; }

RECT WindowRectOf(HWND hwnd) {
    RECT rc{};
    GetWindowRect(hwnd, &rc);
    return rc;
}

// Copies a bitmap from its origin, stretched from its own size when the sizes differ.
void DrawPiece(HDC target, HDC source, HBITMAP bitmap, int x, int y, int w, int h, int sw, int sh) {
    // A missing bitmap or an empty size draws nothing, so pieces the skin does not supply are
    // skipped without error.
    if (!bitmap || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
    ScopedSelect select(source, bitmap);
    if (w == sw && h == sh)
        BitBlt(target, x, y, w, h, source, 0, 0, SRCCOPY);
    else
        StretchBlt(target, x, y, w, h, source, 0, 0, sw, sh, SRCCOPY);
}

// A minimised window's title: its first four bytes in the Korean code page, then "...".
std::wstring ShortTitle(const std::wstring& title) {
    // Each character below 0x80 counts one byte and every other character counts two. For example,
    // "ab" followed by two Hangul syllables reaches 4 bytes at the first syllable and 6 at the
    // second, so the result is "ab", the first syllable, then "...". A title of 4 bytes or fewer
    // is returned whole, with no dots.
    std::wstring cut;
    int bytes = 0;
    for (wchar_t c : title) {
        bytes += c < 0x80 ? 1 : 2;
        if (bytes > 4) return cut + L"...";
        cut += c;
    }
    return cut;
}

}  // namespace

// For example, a window with right 500 and top 100 and a 20 x 18 button gives exit
// (470,104)-(490,122), maxRestore (450,104)-(470,122) and minimize (430,104)-(450,122). The
// buttons touch each other and end 10 pixels from the right edge.
CaptionButtonRects CaptionButtonsOf(const RECT& window, int bw, int bh) {
    const RECT exit{window.right - 10 - bw, window.top + 4, window.right - 10, window.top + 4 + bh};
    RECT maxRestore = exit;
    OffsetRect(&maxRestore, -bw, 0);
    RECT minimize = exit;
    OffsetRect(&minimize, -2 * bw, 0);
    return {exit, maxRestore, minimize};
}

HRGN CreateFrameRegion(int width, int height, bool maximized) {
    // For example, 300 x 200 not maximised gives w = 301 and h = 201, so the region is
    // (0,0)-(301,201). Maximised, it gives w = 297 and h = 197, so the region is (4,4)-(297,197).
    const int o = maximized ? 4 : 0;
    const int k = maximized ? -3 : 1;
    const int w = width + k, h = height + k;
    HRGN region = CreateRectRgn(o, o, w, h);
    // Each top corner loses what lies outside an ellipse. The corner squares and ellipses end
    // at 7 and 14 from the window's edges, so inside the maximised inset the top-left one is
    // smaller (3 x 3 and 10 x 10) than the top-right one.
    const auto cutCorner = [&](const RECT& square, const RECT& ellipse) {
        RegionHandle corner(CreateRectRgn(square.left, square.top, square.right, square.bottom));
        RegionHandle round(
            CreateEllipticRgn(ellipse.left, ellipse.top, ellipse.right, ellipse.bottom));
        CombineRgn(corner.get(), corner.get(), round.get(), RGN_DIFF);
        CombineRgn(region, region, corner.get(), RGN_DIFF);
    };
    cutCorner({o, o, 7, 7}, {o, o, 14, 14});
    cutCorner({w - 7, o, w, 7}, {w - 14, o, w, 14});
    return region;
}

CSkinDialog::CSkinDialog(int templateId, HWND parent)
    : Dialog(templateId, parent), keyBrush_(CreateSolidBrush(GlobalSkin().keyColour)) {}

CSkinDialog::~CSkinDialog() = default;

bool CSkinDialog::HasCaption() const {
    const LONG_PTR style = GetWindowLongPtrW(Hwnd(), GWL_STYLE);
    return (style & (WS_BORDER | WS_DLGFRAME)) != 0;
}

// --- Pre-translation --------------------------------------------------------------------------

bool CSkinDialog::PreTranslateMessage(MSG& msg) {
    // Alt+F4 arrives as WM_SYSKEYDOWN and is consumed here, before the dialog manager can turn it
    // into a close.
    if (msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F4) return true;
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
            // In WM_CHAR, Enter and Escape arrive as the characters 13 and 27, which equal
            // VK_RETURN and VK_ESCAPE. This one test therefore drops them in all three messages.
            if (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE) return true;
            // Moving the focus by keyboard shows where it is.
            NoteKeyboardNavigation(msg);
            return false;
        case WM_NCLBUTTONDOWN:
            // Returning true consumes the click, so the system neither presses its own buttons nor
            // starts a drag.
            return HasCaption() && OnButtonDown(msg.pt);
        case WM_NCLBUTTONUP:
        // While SetCapture is in effect, the release comes as a client WM_LBUTTONUP instead of the
        // non-client message, so both are handled. msg.pt is in screen coordinates in both cases,
        // the same as the rectangles.
        case WM_LBUTTONUP:
            if (HasCaption()) OnButtonUp(msg.pt);
            return false;
        default:
            return false;
    }
}

bool CSkinDialog::OnButtonDown(POINT pt) {
    const CGlobal& skin = GlobalSkin();
    const CaptionButtonRects buttons = CaptionButtonsOf(
        WindowRectOf(Hwnd()), skin.Bitmap(kExitBitmap).width(), skin.Bitmap(kExitBitmap).height());
    const bool maximized = IsZoomed(Hwnd()) != FALSE;
    const auto pressedImage = [&](int bitmap) {
        return skin.Bitmap(bitmap + kPressedOffset).get();
    };
    if (Inside(buttons.exit, pt)) {
        // The number kept here is checked again in OnButtonUp, so an action only happens when it
        // is released over the same button.
        pressed_ = 4;
        exitImage_ = pressedImage(kExitBitmap);
    } else if (Inside(buttons.maxRestore, pt)) {
        pressed_ = 2;
        (maximized ? restoreImage_ : maximizeImage_) =
            pressedImage(maximized ? kRestoreBitmap : kMaximizeBitmap);
    } else if (Inside(buttons.minimize, pt)) {
        pressed_ = 1;
        if (IsIconic(Hwnd()))
            restoreImage_ = pressedImage(kRestoreBitmap);
        else
            minimizeImage_ = pressedImage(kMinimizeBitmap);
    } else {
        pressed_ = 0;
        // A maximised skinned dialog is neither dragged nor sized by its frame.
        return maximized;
    }
    // Capture makes sure the release reaches this window even when the mouse has left it.
    SetCapture(Hwnd());
    DrawSkinFrame();
    return true;
}

void CSkinDialog::OnButtonUp(POINT pt) {
    const CGlobal& skin = GlobalSkin();
    // Capture was taken only when a button was pressed, so it is released only in that case.
    if (pressed_ != 0) ReleaseCapture();
    const CaptionButtonRects buttons = CaptionButtonsOf(
        WindowRectOf(Hwnd()), skin.Bitmap(kExitBitmap).width(), skin.Bitmap(kExitBitmap).height());
    if (Inside(buttons.exit, pt)) {
        if (pressed_ == 4) PostMessageW(Hwnd(), WM_CLOSE, 0, 0);
    } else if (Inside(buttons.maxRestore, pt)) {
        if (pressed_ == 2) ShowWindow(Hwnd(), IsZoomed(Hwnd()) ? SW_RESTORE : SW_MAXIMIZE);
    } else if (Inside(buttons.minimize, pt)) {
        if (pressed_ == 1) ShowWindow(Hwnd(), IsIconic(Hwnd()) ? SW_RESTORE : SW_MINIMIZE);
    } else {
        // A release away from every button puts back the normal pictures and repaints, which
        // cancels the pressed look.
        minimizeImage_ = skin.Bitmap(kMinimizeBitmap).get();
        maximizeImage_ = skin.Bitmap(kMaximizeBitmap).get();
        restoreImage_ = skin.Bitmap(kRestoreBitmap).get();
        exitImage_ = skin.Bitmap(kExitBitmap).get();
        DrawSkinFrame();
    }
    // Cleared on every release, so a later release with no press does nothing.
    pressed_ = 0;
}

// --- Frame painting ---------------------------------------------------------------------------

void CSkinDialog::DrawSkinFrame() {
    if (!Hwnd() || !HasCaption()) return;
    const RECT wr = WindowRectOf(Hwnd());
    const int width = wr.right - wr.left, height = wr.bottom - wr.top;
    const bool minimized = IsIconic(Hwnd()) != FALSE;
    const bool maximized = IsZoomed(Hwnd()) != FALSE;

    FrameDC window(Hwnd());
    if (!window.get()) return;
    // Everything is composed on a bitmap the size of the window and then copied with one BitBlt,
    // so the frame does not flicker while it is drawn piece by piece.
    MemoryDC canvas(CreateCompatibleDC(window.get()));
    BitmapHandle bitmap(CreateCompatibleBitmap(window.get(), width, height));
    ScopedSelect select(canvas.get(), bitmap.get());
    ComposeFrame(canvas.get(), width, height, minimized, maximized);
    DrawTitle(canvas.get(), width, height, minimized);
    // The client rectangle is taken out of the window context's clip region, so the full-window
    // copy leaves the client area alone. For example, in a 300 x 200 window with 4-pixel borders
    // and a 30-pixel caption, the pixels from (4,30) to (296,196) are kept. A minimised window has
    // no client area, so nothing is excluded.
    if (!minimized) {
        const Metric& left = metrics_[kLeft];
        ExcludeClipRect(window.get(), left.width, metrics_[kCaptionCentre].height,
                        width - metrics_[kRight].width, height - metrics_[kBottom].height);
    }
    BitBlt(window.get(), 0, 0, width, height, canvas.get(), 0, 0, SRCCOPY);
}

void CSkinDialog::ComposeFrame(HDC dc, int W, int H, bool minimized, bool maximized) const {
    MemoryDC source(CreateCompatibleDC(dc));
    const auto piece = [&](Piece p, int x, int y, int w, int h) {
        DrawPiece(dc, source.get(), pieces_[p], x, y, w, h, metrics_[p].width, metrics_[p].height);
    };
    const Metric* m = metrics_;
    piece(kCaptionLeft, 0, 0, m[kCaptionLeft].width, m[kCaptionLeft].height);
    piece(kCaptionCentre, m[kCaptionLeft].width, 0,
          W - m[kCaptionLeft].width - m[kCaptionRight].width, m[kCaptionCentre].height);
    piece(kCaptionRight, W - m[kCaptionRight].width, 0, m[kCaptionRight].width,
          m[kCaptionRight].height);
    piece(kLeft, 0, m[kCaptionLeft].height, m[kLeft].width,
          H - m[kCaptionLeft].height - m[kBottom].height);
    piece(kBottomLeft, 0, H - m[kBottom].height, m[kBottomLeft].width, m[kBottomLeft].height);
    piece(kBottom, m[kBottomLeft].width, H - m[kBottom].height,
          W - m[kLeft].width - m[kRight].width, m[kBottom].height);
    piece(kRight, W - m[kRight].width, m[kCaptionRight].height, m[kRight].width,
          H - m[kCaptionRight].height - m[kBottomRight].height);
    piece(kBottomRight, W - m[kBottomRight].width, H - m[kBottomRight].height,
          m[kBottomRight].width, m[kBottomRight].height);

    // Caption buttons are squares of the button width.
    const int bw = button_.width;
    // The right edge of the exit button, 10 pixels in from the window's edge, the same as in
    // CaptionButtonsOf.
    const int x1 = W - bw - 10;
    const auto button = [&](HBITMAP image, int x, int y) {
        DrawPiece(dc, source.get(), image, x, y, bw, bw, bw, bw);
    };
    if (captionIcon_) {
        // The small caption of a minimised window uses a 16-pixel icon.
        const int iconSize = minimized ? 16 : kCaptionIconSize;
        DrawIconEx(dc, 15, 5, captionIcon_, iconSize, iconSize, 0, nullptr, DI_NORMAL);
    }
    if (!minimized) {
        // A maximised window is inset by 4 pixels, the same inset as its region, so the buttons
        // move down with it.
        const int y = maximized ? 4 : 0;
        button(exitImage_, x1, y);
        button(maximized ? restoreImage_ : maximizeImage_, x1 - bw, y);
        button(minimizeImage_, x1 - 2 * bw, y);
    } else {
        // When minimised, the maximise and restore pictures take the places of the middle and left
        // buttons.
        button(exitImage_, x1, 0);
        button(maximizeImage_, x1 - bw, 0);
        button(restoreImage_, x1 - 2 * bw, 0);
    }
}

void CSkinDialog::DrawTitle(HDC dc, int width, int height, bool minimized) const {
    // Titles longer than 255 characters are cut, and the zero fill ends an empty or failed read as
    // an empty string.
    wchar_t title[256] = {};
    GetWindowTextW(Hwnd(), title, 256);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, captionTextColour_);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    if (!minimized) {
        TextOutW(dc, 50, 10, title, static_cast<int>(wcslen(title)));
        return;
    }
    const std::wstring text = ShortTitle(title);
    SIZE size{};
    WindowDC own(Hwnd());
    // The text's height is measured with the window context's font and used to centre the short
    // title vertically. For example, a height of 26 and a text height of 16 place the title at y =
    // 5.
    GetTextExtentPoint32W(own.get(), text.c_str(), static_cast<int>(text.size()), &size);
    TextOutW(dc, 30, (height - size.cy) / 2, text.c_str(), static_cast<int>(text.size()));
}

// --- Window messages of the skinned frame ----------------------------------------------------

void CSkinDialog::LoadFrame() {
    // Removing WS_SYSMENU removes the system menu and the system's caption buttons, which leaves
    // only the skinned ones.
    SetWindowLongPtrW(Hwnd(), GWL_STYLE, GetWindowLongPtrW(Hwnd(), GWL_STYLE) & ~WS_SYSMENU);
    const CGlobal& skin = GlobalSkin();
    captionTextColour_ = skin.activeCaptionTextColour;
    for (int p = 0; p < kPieceCount; ++p) {
        // The store keeps the right border before the bottom-right corner.
        const int bitmap = p == kBottomRight ? 6 : p == kRight ? 7 : p;
        metrics_[p] = {static_cast<int>(skin.Bitmap(bitmap).width()),
                       static_cast<int>(skin.Bitmap(bitmap).height())};
        pieces_[p] = skin.Bitmap(bitmap).get();
    }
    // The exit bitmap's size is used as the size of every caption button, both for hit-testing and
    // for drawing.
    button_ = {static_cast<int>(skin.Bitmap(kExitBitmap).width()),
               static_cast<int>(skin.Bitmap(kExitBitmap).height())};
    minimizeImage_ = skin.Bitmap(kMinimizeBitmap).get();
    maximizeImage_ = skin.Bitmap(kMaximizeBitmap).get();
    restoreImage_ = skin.Bitmap(kRestoreBitmap).get();
    exitImage_ = skin.Bitmap(kExitBitmap).get();
    // The caption icon starts as the active one. SetActiveLook switches between icons 0 and 1
    // later on.
    captionIcon_ = skin.Icon(0, kSkinIcon24);
}

void CSkinDialog::ApplyRegion(bool maximized) {
    const RECT wr = WindowRectOf(Hwnd());
    // The shape is rebuilt from the window's current size on every size change.
    region_.reset(CreateFrameRegion(wr.right - wr.left, wr.bottom - wr.top, maximized));
    if (IsLayered()) {
        // Wine shapes a layered window by its key colour alone and ignores the region, so the
        // cut-off pixels must hold the key colour; a context clipped by the old region cannot
        // reach them.
        SetWindowRgn(Hwnd(), nullptr, FALSE);
        KeyOutsideRegion(wr.right - wr.left, wr.bottom - wr.top);
    }
    // The window takes its own copy; ours stays for the next size change.
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    // After SetWindowRgn succeeds, the system owns the region it is given, so it gets a copy and
    // region_ stays owned here.
    CombineRgn(shape, region_.get(), nullptr, RGN_COPY);
    SetWindowRgn(Hwnd(), shape, TRUE);
}

bool CSkinDialog::IsLayered() const {
    return (GetWindowLongPtrW(Hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
}

void CSkinDialog::KeyOutsideRegion(int width, int height) {
    RegionHandle outside(CreateRectRgn(0, 0, width, height));
    CombineRgn(outside.get(), outside.get(), region_.get(), RGN_DIFF);
    FrameDC window(Hwnd());
    FillRgn(window.get(), outside.get(), keyBrush_.get());
}

// Messages sent while the window is created reach the dialog only from WM_INITDIALOG on: the
// frame's size calculation and shape are done again now that the frame is known.
void CSkinDialog::ShapeNewWindow() {
    // A dialog without a caption keeps the system's frame and shape.
    if (!HasCaption()) return;
    // SWP_FRAMECHANGED sends WM_NCCALCSIZE again, which now uses the metrics that LoadFrame has
    // just loaded, so LoadFrame must run first.
    SetWindowPos(Hwnd(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    ApplyRegion(IsZoomed(Hwnd()) != FALSE);
}

void CSkinDialog::AdjustClientArea(RECT& r) const {
    const int frame = GetSystemMetrics(SM_CXFRAME);
    // Each edge moves by how much the skin's piece differs from the system's frame or caption. A
    // metric of zero, meaning the piece is missing, leaves that edge as it was proposed.
    if (metrics_[kCaptionCentre].height)
        r.top += metrics_[kCaptionCentre].height - GetSystemMetrics(SM_CYCAPTION) -
                 GetSystemMetrics(SM_CYFRAME);
    if (metrics_[kLeft].width) r.left += metrics_[kLeft].width - frame;
    if (metrics_[kRight].width) r.right -= metrics_[kRight].width - frame;
    if (metrics_[kBottom].height) r.bottom -= metrics_[kBottom].height - frame;
}

void CSkinDialog::SetActiveLook(bool active) {
    const CGlobal& skin = GlobalSkin();
    active_ = active;
    // Icon 0 is used for an active window and icon 1 for an inactive one. The frame is repainted
    // at once with the new colour and icon.
    captionIcon_ = skin.Icon(active ? 0 : 1, kSkinIcon24);
    captionTextColour_ = active ? skin.activeCaptionTextColour : skin.inactiveCaptionTextColour;
    DrawSkinFrame();
}

void CSkinDialog::MakeLayeredOnce() {
    if (madeLayered_) return;
    madeLayered_ = true;
    const LONG_PTR style = GetWindowLongPtrW(Hwnd(), GWL_EXSTYLE);
    SetWindowLongPtrW(Hwnd(), GWL_EXSTYLE, style ^ WS_EX_LAYERED);
    const CGlobal& skin = GlobalSkin();
    // Pixels in the key colour become transparent. The client area and the buttons' backgrounds
    // are painted with this colour, so those areas show through.
    skin.SetLayeredAttributes(Hwnd(), skin.keyColour, 0, LWA_COLORKEY);
    if (HasCaption()) ApplyRegion(IsZoomed(Hwnd()) != FALSE);  // keys the cut-off corners
    // The frame and every child are repainted, so each area filled with the key colour takes
    // effect at once.
    RedrawWindow(Hwnd(), nullptr, nullptr,
                 RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

bool CSkinDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // Checked once for every message, because the style decides whether the skinned frame applies
    // at all.
    const bool caption = Hwnd() && HasCaption();
    switch (message) {
        case WM_INITDIALOG:
            LoadFrame();
            ShapeNewWindow();
            return false;  // OnInitDialog follows
        case WM_SIZE:
            // The size type in wParam chooses between the inset region for a maximised window and
            // the full region.
            if (caption) ApplyRegion(wParam == SIZE_MAXIMIZED);
            return false;
        case WM_NCPAINT:
            if (caption) DrawSkinFrame();
            // The message is always consumed, so the system never paints its own frame, whether or
            // not there is a caption.
            result = 0;
            return true;
        case WM_NCACTIVATE:
            if (!caption) return false;
            DrawSkinFrame();
            // TRUE lets the activation change go ahead. Handling it here stops the system from
            // repainting its own caption.
            result = TRUE;
            return true;
        case WM_NCCALCSIZE:
            // When wParam is FALSE, lParam points to a plain RECT. rgrc[0] is at offset zero, so
            // the same cast reaches the rectangle in both forms.
            if (caption && lParam)
                AdjustClientArea(reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]);
            return false;
        case WM_CTLCOLORBTN:
            // Buttons get the key-colour brush, so their background becomes transparent once the
            // window is layered.
            result = reinterpret_cast<LRESULT>(keyBrush_.get());
            return true;
        case WM_GETMINMAXINFO:
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = kMinimumTrackSize;
            return false;
        case WM_SETCURSOR: {
            const WORD hit = LOWORD(lParam);
            // HTLEFT through HTBOTTOMRIGHT are the hit codes of the sizing borders. The value is
            // kept until WM_ENTERSIZEMOVE to tell a resize apart from a move.
            overSizingBorder_ = hit >= HTLEFT && hit <= HTBOTTOMRIGHT;
            // While a caption button is held, the cursor is not changed to a sizing arrow.
            if (pressed_ == 0) return false;
            result = TRUE;  // the cursor stays as it is while a caption button is held
            return true;
        }
        case WM_ENTERSIZEMOVE:
            // Only a move, not a resize from a border, makes the window layered, and
            // MakeLayeredOnce does so only the first time.
            if (!overSizingBorder_) MakeLayeredOnce();
            result = 0;
            return true;
        case WM_EXITSIZEMOVE:
            result = 0;
            return true;
        case WM_ACTIVATE:
            if (!caption) return false;
            SetActiveLook(LOWORD(wParam) != WA_INACTIVE);
            result = 0;
            return true;
        case WM_PAINT: {
            PaintDC dc(Hwnd());
            RECT client{};
            GetClientRect(Hwnd(), &client);
            // The whole client area is painted in the key colour, which becomes transparent once
            // the window is layered.
            FillRect(dc.get(), &client, keyBrush_.get());
            result = 0;
            return true;
        }
        default:
            return false;
    }
}

}  // namespace svt
