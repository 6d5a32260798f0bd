/*
 * Runs the game settings dialog. OnInitDialog sets the icon and fonts and fills the three combo
 * boxes from the public `values`; OK reads the selections back, adjusts them to the screen and
 * writes them to the settings file in `gameFolder`. Resolutions come from the display's modes
 * filtered by OfferedResolutions and are kept in resolutions_, so a combo line maps back to a size
 * by its index. Escape and the cancel commands end with IDCANCEL without writing anything;
 * Defaults resets `values` and the selections but writes nothing until OK.
 */
#include "ui/option_pop_wnd.h"

#include "framework/dpi_scale.h"
#include "framework/font_face.h"
#include "framework/window_dpi.h"
#include "resources/resource_ids.h"

namespace svt {

namespace {

// A line's position is its stored value: FillList inserts name i at index i and selects by value,
// and Confirm stores the selected index.
const std::vector<const wchar_t*> kWindowModeNames = {L"풀스크린", L"창모드", L"풀스크린(4:3)"};
const std::vector<const wchar_t*> kDirectXNames = {L"DirectX 9", L"DirectX 11"};
// The values Defaults restores. FillResolutions then selects their size if it is offered,
// otherwise the first line.
constexpr GameSettings kDefaults{1, 1280, 960, 0};

}  // namespace

COptionPopWnd::COptionPopWnd(HWND parent) : CSkinDialog(IDD_OPTION_POPUP, parent) {}

bool COptionPopWnd::PreTranslateMessage(MSG& msg) {
    // Escape is taken before the dialog's own keyboard handling and consumed, so it always means
    // cancel here.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
        EndDialog(IDCANCEL);
        return true;
    }
    return CSkinDialog::PreTranslateMessage(msg);
}

std::wstring COptionPopWnd::TemplateFace(const std::wstring& named) const {
    return HangulCapableFace(named);
}

// The plain dialog's handlers: the standard frame stays.
bool COptionPopWnd::HandleMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

bool COptionPopWnd::OnInitDialog() {
    CSkinDialog::OnInitDialog();
    // The icon is loaded at the system's large-icon size and kept in icon_, so it outlives its use
    // by the window.
    icon_.reset(static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP_ICON), IMAGE_ICON,
                   GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0)));
    SendMessageW(Hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_.get()));
    SetFonts();
    FillResolutions();
    FillList(IDC_CMB_WINMODE, kWindowModeNames, values.windowMode);
    FillList(IDC_CMB_DIRECTX, kDirectXNames, values.dxMode);
    return true;
}

// In pixels at 96 DPI: the template's own font follows the screen's density by itself, these
// must be scaled to stay in proportion with it.
void COptionPopWnd::SetFonts() {
    const UINT dpi = WindowDpi(Hwnd());
    // The fonts live in members because WM_SETFONT leaves ownership with the caller; they must
    // outlast the controls that draw with them.
    groupFont_.reset(
        CreateHangulCapableFont(L"굴림", ScaleForDpi(18, dpi), ScaleForDpi(10, dpi), 1));
    labelFont_.reset(
        CreateHangulCapableFont(L"굴림", ScaleForDpi(13, dpi), ScaleForDpi(6, dpi), FW_DONTCARE));
    SendDlgItemMessageW(Hwnd(), IDC_GRP_RESOLUTION, WM_SETFONT,
                        reinterpret_cast<WPARAM>(groupFont_.get()), TRUE);
    for (int id : {IDC_LBL_RESOLUTION, IDC_LBL_WINMODE, IDC_LBL_DIRECTX})
        SendDlgItemMessageW(Hwnd(), id, WM_SETFONT, reinterpret_cast<WPARAM>(labelFont_.get()),
                            TRUE);
}

void COptionPopWnd::FillResolutions() {
    const ScreenSize screen = PrimaryScreenSize();
    // The primary screen's size is the upper bound, so modes larger than the screen are never
    // offered.
    resolutions_ = OfferedResolutions(
        EnumerateDisplayModes(),
        {static_cast<unsigned>(screen.width), static_cast<unsigned>(screen.height)});
    if (resolutions_.empty()) return;  // the box keeps what it had
    SendDlgItemMessageW(Hwnd(), IDC_CMB_RESOLUTION, CB_RESETCONTENT, 0, 0);
    // Each label goes in at index i, so line i is resolutions_[i], which Confirm relies on.
    for (size_t i = 0; i < resolutions_.size(); ++i)
        SendDlgItemMessageW(Hwnd(), IDC_CMB_RESOLUTION, CB_INSERTSTRING, i,
                            reinterpret_cast<LPARAM>(ResolutionLabel(resolutions_[i]).c_str()));
    SendDlgItemMessageW(Hwnd(), IDC_CMB_RESOLUTION, CB_SETCURSEL,
                        ResolutionIndex(resolutions_, values.width, values.height), 0);
}

// A value outside the list selects nothing.
void COptionPopWnd::FillList(int id, const std::vector<const wchar_t*>& names, int selected) {
    SendDlgItemMessageW(Hwnd(), id, CB_RESETCONTENT, 0, 0);
    for (size_t i = 0; i < names.size(); ++i)
        SendDlgItemMessageW(Hwnd(), id, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(names[i]));
    SendDlgItemMessageW(Hwnd(), id, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

int COptionPopWnd::Selected(int id) const {
    // CB_ERR (-1) comes back when nothing is selected; Confirm's range check on the resolution
    // line covers that.
    return static_cast<int>(SendDlgItemMessageW(Hwnd(), id, CB_GETCURSEL, 0, 0));
}

bool COptionPopWnd::OnCommand(WORD id, WORD code, HWND control) {
    // Only button clicks are handled; other notifications are passed on as unhandled.
    if (code != BN_CLICKED) return false;
    switch (id) {
        case IDC_BTN_SETTINGS_OK:
            Confirm();
            return true;
        case IDC_BTN_DEFAULTS:
            RestoreDefaults();
            return true;
        case IDC_BTN_SETTINGS_CANCEL:
        case IDCANCEL:
            EndDialog(IDCANCEL);
            return true;
        default:
            return false;
    }
}

void COptionPopWnd::Confirm() {
    // Starting from the stored values keeps the stored size when no line maps to a resolution.
    GameSettings chosen = values;
    const int line = Selected(IDC_CMB_RESOLUTION);
    // With no resolution offered the stored size stays.
    if (line >= 0 && line < static_cast<int>(resolutions_.size())) {
        chosen.width = static_cast<int>(resolutions_[line].width);
        chosen.height = static_cast<int>(resolutions_[line].height);
    }
    chosen.windowMode = Selected(IDC_CMB_WINMODE);
    chosen.dxMode = Selected(IDC_CMB_DIRECTX);
    // The adjusted result becomes `values`, so the caller reads what was written.
    values = AdjustWindowedSize(chosen, PrimaryScreenSize());
    // The file is written before the dialog closes, and only on this path.
    WriteGameSettings(GameSettingsPath(gameFolder), values);
    EndDialog(IDOK);
}

void COptionPopWnd::RestoreDefaults() {
    values = kDefaults;
    // Refilling re-selects the resolution line that matches the defaults' size.
    FillResolutions();
    // These two selections are set by line index directly, not from kDefaults.
    SendDlgItemMessageW(Hwnd(), IDC_CMB_WINMODE, CB_SETCURSEL, 1, 0);
    SendDlgItemMessageW(Hwnd(), IDC_CMB_DIRECTX, CB_SETCURSEL, 0, 0);
}

}  // namespace svt
