#include "skin/svt_patcher_dlg.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <utility>

#include "framework/gdiplus_headers.h"
#include "framework/gdiplus_image.h"
#include "resources/resource_ids.h"
#include "skin/global.h"

namespace svt {

namespace {

constexpr wchar_t kWindowTitle[] = L"Sorvanta Patcher V.46";

// Where each picture is drawn, in drawing order; the overlay is stretched over the background.
struct PicturePlace {
    int resource;
    int x;
    int y;
};
constexpr std::array<PicturePlace, 6> kPicturePlaces = {{
    {IDB_PNG_BACKGROUND, 0, 0},
    {IDB_PNG_OVERLAY, 0, 0},
    {IDB_PNG_TITLE_MARK, 478, 4},
    {IDB_PNG_LEFT_PANEL, 0, 30},
    {IDB_PNG_NOTICE_FRAME, 778, 310},
    {IDB_PNG_START_DISABLED, 780, 490},
}};

HICON LoadAppIcon(int size) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP_ICON),
                                         IMAGE_ICON, size, size, 0));
}

}  // namespace

CSvtPatcherDlg::CSvtPatcherDlg(HWND parent)
    : Dialog(IDD_SVTPATCHER_DIALOG, parent),
      bigIcon_(LoadAppIcon(GetSystemMetrics(SM_CXICON))),
      smallIcon_(LoadAppIcon(GetSystemMetrics(SM_CXSMICON))) {}

CSvtPatcherDlg::~CSvtPatcherDlg() = default;

bool CSvtPatcherDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    AppendAboutItem();
    SetWindowTextW(Hwnd(), kWindowTitle);
    SetWindowPos(Hwnd(), nullptr, 0, 0, kMainWindowWidth, kMainWindowHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetIcons();
    MakeLayered();
    LoadPictures();
    ColourProgressBars();
    return true;
}

void CSvtPatcherDlg::AppendAboutItem() {
    wchar_t text[256] = {};
    if (LoadStringW(GetModuleHandleW(nullptr), IDS_ABOUTBOX, text, 256) <= 0) return;
    HMENU menu = GetSystemMenu(Hwnd(), FALSE);
    if (!menu) return;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, text);
}

void CSvtPatcherDlg::SetIcons() {
    SendMessageW(Hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
    SendMessageW(Hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
}

// Pixels of the key colour (the picture's corners) become transparent.
void CSvtPatcherDlg::MakeLayered() {
    const LONG_PTR style = GetWindowLongPtrW(Hwnd(), GWL_EXSTYLE);
    SetWindowLongPtrW(Hwnd(), GWL_EXSTYLE, style ^ WS_EX_LAYERED);
    const CGlobal& skin = GlobalSkin();
    skin.SetLayeredAttributes(Hwnd(), skin.keyColour, 0, LWA_COLORKEY);
    RedrawWindow(Hwnd(), nullptr, nullptr,
                 RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

// The standard bars in the window's colours, until the skinned bars draw themselves. Colours
// apply to unthemed bars only; a theme class list naming no class turns theming off (Wine takes
// an empty one for the default theme).
void CSvtPatcherDlg::ColourProgressBars() {
    constexpr COLORREF kBarBackground = 0x00282722;
    const std::array<std::pair<int, COLORREF>, 2> bars = {
        {{IDC_PROGRESS_FILE, 0x00B9A100}, {IDC_PROGRESS_TOTAL, 0x00797979}}};
    for (const auto& [id, colour] : bars) {
        SetWindowTheme(Item(id), L" ", L" ");
        SendDlgItemMessageW(Hwnd(), id, PBM_SETBKCOLOR, 0, kBarBackground);
        SendDlgItemMessageW(Hwnd(), id, PBM_SETBARCOLOR, 0, colour);
    }
}

void CSvtPatcherDlg::LoadPictures() {
    for (size_t i = 0; i < kPicturePlaces.size(); ++i)
        pictures_[i] = LoadPngResource(GetModuleHandleW(nullptr),
                                       MAKEINTRESOURCEW(kPicturePlaces[i].resource));
}

void CSvtPatcherDlg::PaintPicture(HDC dc) {
    Gdiplus::Graphics graphics(dc);
    Gdiplus::Bitmap* background = pictures_[0].get();
    for (size_t i = 0; i < kPicturePlaces.size(); ++i) {
        Gdiplus::Bitmap* picture = pictures_[i].get();
        if (!picture) continue;
        const PicturePlace& place = kPicturePlaces[i];
        if (place.resource == IDB_PNG_OVERLAY) {
            // Stretched to the background; without one it has nothing to cover.
            if (!background) continue;
            graphics.DrawImage(picture, 0, 0, background->GetWidth(), background->GetHeight());
        } else {
            graphics.DrawImage(picture, place.x, place.y, picture->GetWidth(),
                               picture->GetHeight());
        }
    }
}

bool CSvtPatcherDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_PAINT: {
            PaintDC dc(Hwnd());
            PaintPicture(dc.get());
            result = 0;
            return true;
        }
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSTATIC:
            // Until the skinned controls draw themselves, they let the picture show through.
            SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
            result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
            return true;
        default:
            return false;
    }
}

}  // namespace svt
