/*
 * Win32 helpers for drawing tests. PictureParent is a popup window that paints a known colour for
 * each pixel. It passes colour and owner-draw messages on to wrapped child controls and counts
 * button clicks. Backdrop is a top-most window in one solid colour, and PaintCounter counts
 * WM_PAINT on any window through a comctl32 subclass. A test builds a parent, adds children, calls
 * Show, and reads pixels back with CaptureClient to compare with PictureAt. PumpFor and
 * PumpMessages run the message loop in between.
 */
#include "tests/skin/control_windows.h"

#include <commctrl.h>

#include "framework/gdi.h"
#include "framework/pretranslate.h"
#include "framework/subclassed_window.h"

namespace svt::test {

namespace {

constexpr wchar_t kParentClass[] = L"svt.test.PictureParent";
// Subclass id shared by SetWindowSubclass and RemoveWindowSubclass, so removal finds the same
// subclass.
constexpr UINT_PTR kCounterId = 0x7E57;

void RegisterParentClass(WNDPROC proc) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kParentClass;
    RegisterClassW(&windowClass);  // fails harmlessly when registered already
}

// A 32-bit top-down DIB section of the given size; `bits` receives its pixels.
HBITMAP CreatePixelBitmap(int width, int height, void** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, so row 0 is the top row and pixels[y * width +
    // x] indexes it directly.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

// A 32-bit DIB pixel keeps blue in the low byte and red in bits 16-23, the reverse of COLORREF.
// For example, RGB(1, 2, 3) becomes 0x00010203.
DWORD ToBgra(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// The inverse of ToBgra; the top byte of the pixel is dropped.
COLORREF FromBgra(DWORD p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

// Passes a parent's message about a control to the control's object.
bool ReflectToControl(HWND control, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // Controls not wrapped by SubclassedWindow give null here, and their messages fall through to
    // DefWindowProcW.
    SubclassedWindow* window = SubclassedWindow::FromHandle(control);
    return window && window->OnReflectedMessage(message, wParam, lParam, result);
}

}  // namespace

// Passes `this` as the create parameter, so WindowProc can find the object from its first message.
PictureParent::PictureParent(int width, int height, bool answersPrintClient, bool clipChildren)
    : width_(width), height_(height), answersPrintClient_(answersPrintClient) {
    // Registers the progress bar class, so tests can add progress controls as children.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    RegisterParentClass(&WindowProc);
    // With clipChildren set, the parent's own painting leaves the children's areas alone.
    const DWORD style = WS_POPUP | (clipChildren ? WS_CLIPCHILDREN : 0);
    hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW, kParentClass, L"", style, 40, 40, width, height,
                            nullptr, nullptr, GetModuleHandleW(nullptr), this);
}

PictureParent::~PictureParent() {
    // hwnd_ is already null when the window was destroyed elsewhere, because WM_NCDESTROY clears
    // it.
    if (hwnd_) DestroyWindow(hwnd_);
}

// `place` is a rectangle in parent client coordinates; the child gets no control id and no create
// parameter.
HWND PictureParent::AddChild(const wchar_t* className, const wchar_t* text, DWORD style,
                             const RECT& place) {
    return CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, place.left, place.top,
                           place.right - place.left, place.bottom - place.top, hwnd_, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// RDW_UPDATENOW paints the parent and all children before returning; PumpMessages then handles
// anything the painting posted.
void PictureParent::Show() {
    ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages();
}

// Red follows x, green follows 3y, and blue is fixed, so each pixel's expected colour can be
// computed. For example, (300, 100) gives RGB(44, 44, 128), since 300 & 0xFF = 44.
COLORREF PictureParent::PictureAt(int x, int y) { return RGB(x & 0xFF, (3 * y) & 0xFF, 128); }

// Fills a fresh bitmap on every call and copies it in one BitBlt; if the bitmap cannot be made,
// nothing is drawn.
void PictureParent::DrawPicture(HDC dc) const {
    void* bits = nullptr;
    BitmapHandle picture(CreatePixelBitmap(width_, height_, &bits));
    if (!picture || !bits) return;
    auto* pixels = static_cast<DWORD*>(bits);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) pixels[y * width_ + x] = ToBgra(PictureAt(x, y));
    MemoryDC memory(CreateCompatibleDC(dc));
    ScopedSelect select(memory.get(), picture.get());
    BitBlt(dc, 0, 0, width_, height_, memory.get(), 0, 0, SRCCOPY);
}

// Messages that arrive before WM_NCCREATE see no stored object, which is why each branch checks
// self for null.
LRESULT CALLBACK PictureParent::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<PictureParent*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    LRESULT result = 0;
    switch (message) {
        case WM_PAINT: {
            PaintDC paint(hwnd);
            if (self) self->DrawPicture(paint.get());
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;  // the picture covers everything
        case WM_PRINTCLIENT:
            // Without answersPrintClient_, WM_PRINTCLIENT goes to DefWindowProcW and the picture
            // is not drawn.
            if (!self || !self->answersPrintClient_) break;
            self->DrawPicture(reinterpret_cast<HDC>(wParam));
            return 1;
        // Colour requests from static and button children go to the child's own object first, so
        // it can choose its brush.
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            if (ReflectToControl(reinterpret_cast<HWND>(lParam), message, wParam, lParam, result))
                return result;
            break;
        case WM_DRAWITEM: {
            HWND item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem;
            if (ReflectToControl(item, message, wParam, lParam, result)) return result;
            break;
        }
        case WM_COMMAND:
            // Counts only BN_CLICKED notifications from children; every WM_COMMAND is consumed
            // here.
            if (self && HIWORD(wParam) == BN_CLICKED) ++self->clicks;
            return 0;
        case WM_NCDESTROY:
            // Clears the handle so the destructor does not destroy the window a second time.
            if (self) self->hwnd_ = nullptr;
            break;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A top-most popup covering `place` in one colour; it is shown without taking focus.
Backdrop::Backdrop(const RECT& place, COLORREF colour) : colour_(colour) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"svt.test.Backdrop";
    RegisterClassW(&windowClass);  // fails harmlessly when registered already
    hwnd_ =
        CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, windowClass.lpszClassName, L"", WS_POPUP,
                        place.left, place.top, place.right - place.left, place.bottom - place.top,
                        nullptr, nullptr, windowClass.hInstance, this);
    ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    // Paints at once, so the colour is on screen before the constructor returns.
    UpdateWindow(hwnd_);
}

Backdrop::~Backdrop() {
    if (hwnd_) DestroyWindow(hwnd_);
}

LRESULT CALLBACK Backdrop::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Backdrop*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Only background erasing is handled; the erase fills the whole client area with colour_.
    if (message != WM_ERASEBKGND || !self) return DefWindowProcW(hwnd, message, wParam, lParam);
    RECT rc{};
    GetClientRect(hwnd, &rc);
    BrushHandle brush(CreateSolidBrush(self->colour_));
    FillRect(reinterpret_cast<HDC>(wParam), &rc, brush.get());
    return 1;
}

// The object's address is the subclass data, so the counter must outlive the subclass or be
// destroyed first.
PaintCounter::PaintCounter(HWND hwnd) : hwnd_(hwnd) {
    SetWindowSubclass(hwnd, &SubclassProc, kCounterId, reinterpret_cast<DWORD_PTR>(this));
}

PaintCounter::~PaintCounter() {
    // Skips removal when the window is already gone.
    if (IsWindow(hwnd_)) RemoveWindowSubclass(hwnd_, &SubclassProc, kCounterId);
}

LRESULT CALLBACK PaintCounter::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR, DWORD_PTR data) {
    // Counts before the window's own handler runs, then passes the message on unchanged.
    if (message == WM_PAINT) ++reinterpret_cast<PaintCounter*>(data)->count_;
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

// Copies the window's client area from its DC into a DIB and converts each pixel to COLORREF.
// Client rectangles start at 0, so right and bottom are the width and height. If the bitmap cannot
// be made, the capture is returned empty.
ScreenCapture CaptureClient(HWND hwnd) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    ScreenCapture capture;
    void* bits = nullptr;
    BitmapHandle bitmap(CreatePixelBitmap(rc.right, rc.bottom, &bits));
    if (!bitmap || !bits) return capture;
    {
        WindowDC window(hwnd);
        MemoryDC memory(CreateCompatibleDC(window.get()));
        ScopedSelect select(memory.get(), bitmap.get());
        BitBlt(memory.get(), 0, 0, rc.right, rc.bottom, window.get(), 0, 0, SRCCOPY);
    }
    // Makes sure batched GDI calls have finished writing the DIB before the pixels are read.
    GdiFlush();
    capture.width = rc.right;
    capture.height = rc.bottom;
    const auto* pixels = static_cast<const DWORD*>(bits);
    capture.pixels.resize(static_cast<size_t>(rc.right * rc.bottom));
    for (size_t i = 0; i < capture.pixels.size(); ++i) capture.pixels[i] = FromBgra(pixels[i]);
    return capture;
}

// Paints directly on the window DC without invalidating, so the window's next WM_PAINT overwrites
// it.
void FillClient(HWND hwnd, COLORREF colour) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    WindowDC window(hwnd);
    BrushHandle brush(CreateSolidBrush(colour));
    FillRect(window.get(), &rc, brush.get());
}

// Runs at least one round and sleeps 20 ms between rounds until the time is up.
void PumpFor(std::chrono::milliseconds span) {
    const ULONGLONG end = GetTickCount64() + span.count();
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Messages PreTranslate consumes are not dispatched, as in a modal dialog's loop.
            if (PreTranslate(msg)) continue;  // as a modal dialog's loop offers it
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(20);
    } while (GetTickCount64() < end);
}

// Handles only what is already queued, stopping after 1000 messages so a window that keeps posting
// cannot hold the test forever; it skips PreTranslate.
void PumpMessages() {
    MSG msg;
    for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace svt::test
