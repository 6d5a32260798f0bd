#include "ui/svt_patcher_dlg.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <utility>

#include "framework/pending_messages.h"
#include "build_config.h"
#include "download/transfer_notify.h"
#include "launch/launch_context.h"
#include "framework/gdiplus_headers.h"
#include "launch/message_table.h"
#include "framework/text.h"
#include "framework/gdiplus_image.h"
#include "resources/resource_ids.h"
#include "skin/global.h"
#include "skin/layered_style.h"

namespace svt {

namespace {

constexpr wchar_t kWindowTitle[] = L"Sorvanta Patcher V.46";
// A second command of the close confirmation; no control carries it.
constexpr WORD kCloseCommand = 1037;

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

constexpr int kFirstText = IDC_TXT_PERCENT;  // 1014 .. 1018

// Colour and font of each text, in control order.
struct TextLook {
    COLORREF colour;
    const wchar_t* face;
    int height;
    int width;
};
constexpr std::array<TextLook, 5> kTextLooks = {{
    {0x00B8A000, L"Rix밝은고딕B", 50, 20},
    {0x00C7C7C7, L"Rix밝은고딕M", 15, 5},
    {0x00B8A000, L"Rix밝은고딕M", 15, 5},
    {0x00C7C7C7, L"Rix밝은고딕M", 15, 5},
    {0x00B8A000, L"Rix밝은고딕M", 15, 5},
}};

HICON LoadAppIcon(int size) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP_ICON),
                                         IMAGE_ICON, size, size, 0));
}

}  // namespace

CSvtPatcherDlg::CSvtPatcherDlg(HWND parent)
    : Dialog(IDD_SVTPATCHER_DIALOG, parent),
      bigIcon_(LoadAppIcon(GetSystemMetrics(SM_CXICON))),
      smallIcon_(LoadAppIcon(GetSystemMetrics(SM_CXSMICON))),
      run_(*this, LaunchTicket(), config::kPatchHost) {
    for (int i = 0; i < 5; ++i) {
        BindControl(kFirstText + i, statics_[i]);
        BindText(kFirstText + i, texts_[i]);
    }
    BindControl(IDC_PROGRESS_FILE, bars_[0]);
    BindControl(IDC_PROGRESS_TOTAL, bars_[1]);
}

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
    EnableWindow(Item(IDC_BTN_START), FALSE);
    run_.BeginPatchRun();
    LookOfTexts();
    ColourProgressBars();
    run_.Start();
    return true;
}

void CSvtPatcherDlg::LookOfTexts() {
    for (size_t i = 0; i < statics_.size(); ++i) {
        statics_[i].textColor = kTextLooks[i].colour;
        RedrawWindow(statics_[i].Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    for (size_t i = 0; i < statics_.size(); ++i)
        statics_[i].CreateTextFont(kTextLooks[i].height, kTextLooks[i].width, kTextLooks[i].face);
}

// --- The patch run's window -------------------------------------------------------------------

void CSvtPatcherDlg::ShowTexts(const DisplayTexts& texts) {
    texts_ = {texts.percent, texts.status, texts.counter, texts.timeLabel, texts.timeText};
    UpdateData(true);
}

void CSvtPatcherDlg::ShowBar(int id, const BarState& bar) {
    CMyProgressCtrl& control = Bar(id);
    control.lower = bar.lower;
    control.upper = bar.upper;
    control.SetPos(bar.position);
}

void CSvtPatcherDlg::EnableButton(int id, bool enable) { EnableWindow(Item(id), enable); }

void CSvtPatcherDlg::SetAutoStartSwitch(bool on) {
    autoStartOn_ = on;
    SendDlgItemMessageW(Hwnd(), IDC_CHK_AUTOSTART, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED,
                        0);
}

int CSvtPatcherDlg::Ask(const std::string& text, UINT type) {
    return MessageBoxW(Hwnd(), Widen(text).c_str(), kMessageBoxCaption, type);
}

void CSvtPatcherDlg::DeliverPendingMessages() { svt::DeliverPendingMessages(); }

void CSvtPatcherDlg::QuitRun() { EndDialog(IDCANCEL); }

void CSvtPatcherDlg::ExitNow(int code) { ExitProcess(static_cast<UINT>(code)); }

void CSvtPatcherDlg::FinishClose() { EndDialog(IDOK); }

bool CSvtPatcherDlg::OnCommand(WORD id, WORD code, HWND control) {
    switch (id) {
        case IDC_BTN_START:
            run_.OnStartCommand();
            return true;
        case IDC_CHK_AUTOSTART:
            run_.OnAutoStartCommand();
            return true;
        case IDC_BTN_CLOSE:
        case kCloseCommand:
            run_.ConfirmClose();
            return true;
        case IDC_BTN_MINIMIZE:
            ShowWindow(Hwnd(), SW_MINIMIZE);
            UpdateWindow(Hwnd());
            return true;
        case IDC_BTN_FILECHECK:
            run_.OnFileCheckCommand();
            return true;
        default:
            return Dialog::OnCommand(id, code, control);
    }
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
    SetLayeredStyle(Hwnd());
    const CGlobal& skin = GlobalSkin();
    skin.SetLayeredAttributes(Hwnd(), skin.keyColour, 0, LWA_COLORKEY);
    RedrawWindow(Hwnd(), nullptr, nullptr,
                 RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

// The bars' colours, then position 0 within 0 to 100.
void CSvtPatcherDlg::ColourProgressBars() {
    constexpr COLORREF kBarBackground = 0x00282722;
    const std::array<COLORREF, 2> colours = {0x00B9A100, 0x00797979};
    for (size_t i = 0; i < bars_.size(); ++i) {
        bars_[i].backgroundColour = kBarBackground;
        bars_[i].barColour = colours[i];
        bars_[i].SetPos(0);
        bars_[i].upper = 100;
        bars_[i].lower = 0;
    }
}

void CSvtPatcherDlg::LoadPictures() {
    for (size_t i = 0; i < kPicturePlaces.size(); ++i)
        pictures_[i] = LoadPngResource(GetModuleHandleW(nullptr),
                                       MAKEINTRESOURCEW(kPicturePlaces[i].resource));
}

void CSvtPatcherDlg::PaintPicture(HDC dc, POINT offset) {
    Gdiplus::Graphics graphics(dc);
    graphics.TranslateTransform(static_cast<Gdiplus::REAL>(offset.x),
                                static_cast<Gdiplus::REAL>(offset.y));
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
        case WM_PRINTCLIENT: {
            // Lets the skinned texts take the picture behind them, painted or not. The
            // caller's viewport origin places our picture; GDI+ gets it as a translation.
            HDC dc = reinterpret_cast<HDC>(wParam);
            POINT origin{};
            SetViewportOrgEx(dc, 0, 0, &origin);
            PaintPicture(dc, origin);
            SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
            result = 1;
            return true;
        }
        case WM_PATCH_CONNECT:
            run_.OnConnect();
            return true;
        case WM_PATCH_STEP:
            run_.OnStep(wParam);
            return true;
        case WM_TRANSFER_NOTIFY:
            run_.OnTransferNotify(wParam, lParam);
            return true;
        case WM_GAME_EXECUTABLE:
            run_.OnGameExecutable();
            return true;
        case WM_CLOSE:
            // Only a close the run allowed ends the window; the system's own is ignored.
            run_.OnClose();
            result = 0;
            return true;
        case WM_CTLCOLORSTATIC:
            if (ReflectToControl(message, wParam, lParam, result)) return true;
            [[fallthrough]];
        case WM_CTLCOLORBTN:
            // Until the skinned controls draw themselves, they let the picture show through.
            SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
            result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
            return true;
        default:
            return false;
    }
}

}  // namespace svt
