/*
 * Runs the main patcher window: it composes the window picture, binds eleven skinned buttons, five
 * skinned texts and two progress bars, then starts the patch run once their looks are set. The run
 * drives the window through the PatchWindow overrides (texts, bars, buttons, questions, closing),
 * and the run's window messages come back through HandleMessage to the run. Text and bar updates
 * are stored as pending and reach their controls when PaintPacer allows, either at once or from
 * the kPaintTimer timer. Commands go, with their click sound, to the run, the settings dialog or a
 * web link. A left-button down away from the buttons and the notice drags the window.
 */
#include "ui/svt_patcher_dlg.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <utility>

#include "framework/pending_messages.h"
#include "framework/window_dpi.h"
#include "build_config.h"
#include "download/transfer_notify.h"
#include "launch/launch_context.h"
#include "launch/message_table.h"
#include "framework/text.h"
#include "resources/resource_ids.h"
#include "framework/sound.h"
#include "skin/global.h"
#include "skin/layered_style.h"
#include "version/version_manager.h"
#include "workflow/click_sound.h"
#include "workflow/web_links.h"

namespace svt {

namespace {

constexpr wchar_t kWindowTitle[] = L"Sorvanta Patcher V.46";
// A second command of the close confirmation; no control carries it.
constexpr WORD kCloseCommand = 1037;

// The five texts use consecutive ids from here: statics_[i] and texts_[i] bind to control
// kFirstText + i.
constexpr int kFirstText = IDC_TXT_PERCENT;  // 1014 .. 1018

// Each button's name, its window text: a screen reader announces it.
struct ButtonName {
    int id;
    const char* name;
};
// Entries are used one by one by id, so their order here has no effect.
constexpr std::array<ButtonName, 11> kButtonNames = {{
    {IDC_BTN_START, kNameStart},
    {IDC_BTN_FILECHECK, kNameFileCheck},
    {IDC_CHK_AUTOSTART, kNameAutoStart},
    {IDC_BTN_SETTINGS, kNameSettings},
    {IDC_BTN_MINIMIZE, kNameMinimize},
    {IDC_BTN_CLOSE, kNameClose},
    {IDC_BTN_HOMEPAGE, kNameHomepage},
    {IDC_BTN_MEMBERSHIP, kNameMembership},
    {IDC_BTN_NOTICE, kNameNotice},
    {IDC_BTN_GUIDE, kNameGuide},
    {IDC_BTN_SUPPORT, kNameSupport},
}};

// Each button's pictures (0: none), in the hover's order.
struct ButtonLook {
    int id;
    int normal, hover, toggled, toggledHover, disabled;
};
// The order of this table is the index into buttons_ and into each button's block of
// buttonImages_, through the constructor and LookIndex, so reordering it moves buttons and their
// pictures together.
constexpr std::array<ButtonLook, 11> kButtonLooks = {{
    {IDC_CHK_AUTOSTART, IDB_PNG_AUTOSTART, IDB_PNG_AUTOSTART_HOVER, IDB_PNG_AUTOSTART_ON,
     IDB_PNG_AUTOSTART_ON_HOVER, 0},
    {IDC_BTN_START, IDB_PNG_START, IDB_PNG_START_HOVER, 0, 0, IDB_PNG_START_DISABLED},
    {IDC_BTN_FILECHECK, IDB_PNG_FILECHECK, IDB_PNG_FILECHECK_HOVER, 0, 0, 0},
    {IDC_BTN_CLOSE, IDB_PNG_CLOSE, IDB_PNG_CLOSE_HOVER, 0, 0, 0},
    {IDC_BTN_SETTINGS, IDB_PNG_SETTINGS, IDB_PNG_SETTINGS_HOVER, 0, 0, 0},
    {IDC_BTN_MINIMIZE, IDB_PNG_MINIMIZE, IDB_PNG_MINIMIZE_HOVER, 0, 0, 0},
    {IDC_BTN_HOMEPAGE, IDB_PNG_HOMEPAGE, IDB_PNG_HOMEPAGE_HOVER, 0, 0, 0},
    {IDC_BTN_MEMBERSHIP, IDB_PNG_MEMBERSHIP, IDB_PNG_MEMBERSHIP_HOVER, 0, 0, 0},
    {IDC_BTN_NOTICE, IDB_PNG_NOTICE, IDB_PNG_NOTICE_HOVER, 0, 0, 0},
    {IDC_BTN_GUIDE, IDB_PNG_GUIDE, IDB_PNG_GUIDE_HOVER, 0, 0, 0},
    {IDC_BTN_SUPPORT, IDB_PNG_SUPPORT, IDB_PNG_SUPPORT_HOVER, 0, 0, 0},
}};
// Images are loaded in this order; the start button is disabled right after its own.
constexpr std::array<int, 11> kImageOrder = {
    IDC_CHK_AUTOSTART, IDC_BTN_START,    IDC_BTN_FILECHECK, IDC_BTN_CLOSE,
    IDC_BTN_MINIMIZE,  IDC_BTN_SETTINGS, IDC_BTN_HOMEPAGE,  IDC_BTN_MEMBERSHIP,
    IDC_BTN_NOTICE,    IDC_BTN_GUIDE,    IDC_BTN_SUPPORT};

// Linear search over the table; an id not in it falls back to index 0, the auto-start switch's
// entry.
size_t LookIndex(int id) {
    for (size_t i = 0; i < kButtonLooks.size(); ++i)
        if (kButtonLooks[i].id == id) return i;
    return 0;
}

// Ids from kFirstCommand to kLastCommand, inclusive, are handled in OnCommand; kNoCommand lies in
// that range but only plays its click sound.
constexpr WORD kFirstCommand = 1001;
constexpr WORD kLastCommand = 1012;
constexpr WORD kNoCommand = 1010;

// Loads the application icon at the given square size from the executable's resources; the handle
// goes into an IconHandle member.
HICON LoadAppIcon(int size) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP_ICON),
                                         IMAGE_ICON, size, size, 0));
}

}  // namespace

// The icons load during construction and hover_ gets a callback that plays the hover sound; run_
// receives this window as its PatchWindow, so the run calls back into the private overrides. Each
// buttons_[i] binds to the control of kButtonLooks[i].
CSvtPatcherDlg::CSvtPatcherDlg(HWND parent)
    : Dialog(IDD_SVTPATCHER_DIALOG, parent),
      bigIcon_(LoadAppIcon(GetSystemMetrics(SM_CXICON))),
      smallIcon_(LoadAppIcon(GetSystemMetrics(SM_CXSMICON))),
      hover_([] { PlayProgramSound(IDW_HOVER); }),
      run_(*this, LaunchTicket(), config::kPatchHost) {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        BindControl(kButtonLooks[i].id, buttons_[i]);
        // The auto-start switch keeps its look while it is held down.
        hover_.Add(buttons_[i], kButtonLooks[i].id == IDC_CHK_AUTOSTART);
    }
    for (int i = 0; i < 5; ++i) {
        BindControl(kFirstText + i, statics_[i]);
        BindText(kFirstText + i, texts_[i]);
    }
    // File bar first: BarIndex maps the file bar's id to 0 and any other id to 1.
    BindControl(IDC_PROGRESS_FILE, bars_[0]);
    BindControl(IDC_PROGRESS_TOTAL, bars_[1]);
}

CSvtPatcherDlg::~CSvtPatcherDlg() = default;

// The run's first request went out before the window was made (EarlyFetch), so nothing here
// holds it up. The picture comes first, before the controls add to what the process holds.
bool CSvtPatcherDlg::OnInitDialog() {
    // The density is read before composing, so the picture is built once at its final size;
    // Compose skips a later call at the same density.
    dpi_ = WindowDpi(Hwnd());
    picture_.Compose(dpi_);
    Dialog::OnInitDialog();
    AppendAboutItem();
    SetWindowTextW(Hwnd(), kWindowTitle);
    PlaceMainWindow(Hwnd(), dpi_);
    // The notice pane is created on the template's IDC_NOTICE_BROWSER control.
    notice_.Create(Item(IDC_NOTICE_BROWSER));
    SetIcons();
    MakeLayered();
    LoadButtonImages();
    NameButtons();
    // Disabled here as well as in LoadButtonImages; in this file only EnableButton, called by the
    // run, turns it on again.
    EnableWindow(Item(IDC_BTN_START), FALSE);
    // The run begins before ColourProgressBars, whose PaintPending flushes what the run showed so
    // far before the bars are reset; Start comes last, once texts and bars have their looks.
    run_.BeginPatchRun();
    LookOfTexts();
    ColourProgressBars();
    run_.Start();
    return true;
}

void CSvtPatcherDlg::LookOfTexts() {
    // Colours come from MainWindowTextLooks by index, so statics_ must be in that table's order;
    // each text is redrawn at once with its colour.
    for (size_t i = 0; i < statics_.size(); ++i) {
        statics_[i].textColor = MainWindowTextLooks()[i].colour;
        RedrawWindow(statics_[i].Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    CreateTextFonts();
}

// Recreated on every density change, since each look's height and width depend on dpi_.
void CSvtPatcherDlg::CreateTextFonts() {
    for (size_t i = 0; i < statics_.size(); ++i) {
        const TextLook look = MainWindowTextLook(i, dpi_);
        statics_[i].CreateTextFont(look.height, look.width, look.face);
    }
}

// Moved to a screen of another density: the system suggests the place at the new size. The
// picture, the controls' places, the texts' fonts and every captured background follow.
void CSvtPatcherDlg::OnDpiChanged(UINT dpi, const RECT& suggested) {
    // A repeated notice at the same density does nothing.
    if (dpi == dpi_) return;
    dpi_ = dpi;
    // The picture is recomposed before the resize, so the repaint below draws it at the matching
    // size.
    picture_.Compose(dpi_);
    SetWindowPos(Hwnd(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceMainWindowControls(Hwnd(), dpi_);
    CreateTextFonts();
    // Captured backgrounds came from the old picture; dropping them makes each control take a new
    // one when it next paints.
    for (CSkinStatic& label : statics_) label.ForgetPicture();
    for (CSkinButton& button : buttons_) button.ForgetPictures();
    RedrawWindow(Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// --- The patch run's window -------------------------------------------------------------------

void CSvtPatcherDlg::ShowTexts(const DisplayTexts& texts) {
    // Only the latest texts are kept; if several arrive between paints, the last set is shown.
    texts_ = {texts.percent, texts.status, texts.counter, texts.timeLabel, texts.timeText};
    textsPending_ = true;
    PaintWhenPaced();
}

void CSvtPatcherDlg::ShowBar(int id, const BarState& bar) {
    // A newer state for the same bar replaces one not yet painted, so only the latest reaches the
    // control.
    pendingBars_[BarIndex(id)] = bar;
    PaintWhenPaced();
}

void CSvtPatcherDlg::PaintWhenPaced() {
    // The pacer answers either paint now or start a timer for decision.delay milliseconds; for any
    // other decision nothing is drawn here and the pending state waits for a later PaintPending.
    const PaintPacer::Decision decision = pacer_.Changed(GetTickCount());
    if (decision.action == PaintPacer::Action::kPaintNow) {
        PaintPending();
    } else if (decision.action == PaintPacer::Action::kStartTimer &&
               !SetTimer(Hwnd(), kPaintTimer, decision.delay, nullptr)) {
        PaintPending();  // no timer: the change must not wait for the next one
    }
}

void CSvtPatcherDlg::PaintPending() {
    // The timer is stopped first, so a direct paint is not repeated by a timer already set;
    // Painted tells the pacer when this frame went out.
    KillTimer(Hwnd(), kPaintTimer);
    pacer_.Painted(GetTickCount());
    if (textsPending_) {
        textsPending_ = false;
        // UpdateData(true) runs the exchange set up by BindText for the five texts.
        UpdateData(true);
    }
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        // Only bars with a pending state are touched, and reset marks each state as applied once.
        if (!pendingBars_[i]) continue;
        const BarState bar = *pendingBars_[i];
        pendingBars_[i].reset();
        // The range is set before the position, so the position is taken within the new range.
        bars_[i].lower = bar.lower;
        bars_[i].upper = bar.upper;
        bars_[i].SetPos(bar.position);
    }
}

void CSvtPatcherDlg::ShowNoticePage(const ServerAddress& patchServer) {
    notice_.ShowNoticePage(NoticeAddress(patchServer, LaunchTicket()));
}

void CSvtPatcherDlg::EnableButton(int id, bool enable) { EnableWindow(Item(id), enable); }

void CSvtPatcherDlg::SetAutoStartSwitch(bool on) {
    CSkinButton& button = Button(IDC_CHK_AUTOSTART);
    button.toggled = on;
    // The state is stored even before the button has a window; invalidating repaints it with its
    // toggled or normal picture.
    if (button.Hwnd()) InvalidateRect(button.Hwnd(), nullptr, TRUE);
}

int CSvtPatcherDlg::Ask(const std::string& text, UINT type) {
    // Returns MessageBoxW's result, such as IDYES, for the run to act on; the box is owned by this
    // window and blocks until answered.
    return MessageBoxW(Hwnd(), Widen(text).c_str(), kMessageBoxCaption, type);
}

void CSvtPatcherDlg::DeliverPendingMessages() { svt::DeliverPendingMessages(); }

// QuitRun ends the modal loop with IDCANCEL and FinishClose with IDOK, so the caller of DoModal
// can tell the two endings apart.
void CSvtPatcherDlg::QuitRun() { EndDialog(IDCANCEL); }

// ExitProcess ends the process at once; no destructor of this window or the run is reached.
void CSvtPatcherDlg::ExitNow(int code) { ExitProcess(static_cast<UINT>(code)); }

void CSvtPatcherDlg::FinishClose() { EndDialog(IDOK); }

bool CSvtPatcherDlg::OnCommand(WORD id, WORD code, HWND control) {
    // For example, id 1013 goes to the base dialog, while 1037 (kCloseCommand) is handled here.
    if ((id < kFirstCommand || id > kLastCommand) && id != kCloseCommand)
        return Dialog::OnCommand(id, code, control);
    // Whether the click sounds before the command, after it or not at all depends on the id and on
    // whether the settings dialog is showing.
    const ClickSound sound = ClickSoundOf(id, SettingsShown());
    if (sound == ClickSound::kBefore) PlayProgramSound(IDW_CLICK);
    if (id != kNoCommand) RunCommand(id);
    if (sound == ClickSound::kAfter) PlayProgramSound(IDW_CLICK);
    return true;
}

void CSvtPatcherDlg::RunCommand(WORD id) {
    switch (id) {
        case IDC_BTN_START:
            run_.OnStartCommand();
            break;
        case IDC_CHK_AUTOSTART:
            run_.OnAutoStartCommand();
            break;
        case IDC_BTN_CLOSE:
        // Handled like the close button: the run's confirmation decides whether the window closes.
        case kCloseCommand:
            run_.ConfirmClose();
            break;
        case IDC_BTN_MINIMIZE:
            ShowWindow(Hwnd(), SW_MINIMIZE);
            UpdateWindow(Hwnd());
            break;
        case IDC_BTN_SETTINGS:
            OpenSettings();
            break;
        case IDC_BTN_FILECHECK:
            run_.OnFileCheckCommand();
            break;
        default:
            // Every other id in the command range opens the address WebLinkAddress gives for it on
            // the web host.
            OpenInBrowser(WebLinkAddress(id, config::kWebHost));
            break;
    }
}

bool CSvtPatcherDlg::SettingsShown() const {
    // The settings window has no handle until it is first created, so a null handle counts as not
    // shown.
    return settings_.Hwnd() && IsWindowVisible(settings_.Hwnd());
}

// The player's Config.ini values go into the dialog; what it does with them is its own.
void CSvtPatcherDlg::OpenSettings() {
    // A second open while the dialog is up is ignored.
    if (SettingsShown()) return;
    const std::string folder = run_.GameFolder();
    // Without a game folder there is no Config.ini to edit, and nothing may be written.
    if (folder.empty()) return;
    // The values last read are passed back in with the primary screen size, and the result is kept
    // for the next opening.
    settingsValues_ =
        ReadGameSettings(GameSettingsPath(folder), settingsValues_, PrimaryScreenSize());
    settings_.values = settingsValues_;
    settings_.gameFolder = folder;
    settings_.SetParent(Hwnd());
    // The run's closing waits until the dialog has closed (its OK writes Config.ini).
    run_.ModalOpened();
    settings_.DoModal();
    run_.ModalClosed();
}

// Shares the index of kButtonLooks; an id not in the table yields buttons_[0].
CSkinButton& CSvtPatcherDlg::Button(int id) { return buttons_[LookIndex(id)]; }

bool CSvtPatcherDlg::OnAButtonOrNotice(POINT cursor) const {
    for (const CSkinButton& button : buttons_) {
        RECT place{};
        // GetWindowRect and msg.pt both use screen coordinates, so no conversion is needed;
        // buttons without a window are skipped.
        if (button.Hwnd() && GetWindowRect(button.Hwnd(), &place) && PtInRect(&place, cursor))
            return true;
    }
    RECT notice{};
    // The notice pane counts too, so pressing on it never starts a drag.
    return GetWindowRect(Item(IDC_NOTICE_BROWSER), &notice) && PtInRect(&notice, cursor);
}

bool CSvtPatcherDlg::PreTranslateMessage(MSG& msg) {
    switch (msg.message) {
        case WM_LBUTTONDOWN:
            if (!OnAButtonOrNotice(msg.pt) && !SettingsShown()) drag_.Start(msg.pt);
            break;
        case WM_LBUTTONUP:
            // Any left-button up passed here ends the drag.
            drag_.Stop();
            break;
        case WM_MOUSEMOVE:
            // Hover tracking gets each cursor move in screen coordinates from the message.
            hover_.OnMouseMove(msg.pt);
            break;
        default:
            break;
    }
    // Moving the focus by keyboard shows where it is.
    NoteKeyboardNavigation(msg);
    // Every queued message carries where the cursor was; the window follows it.
    drag_.Follow(Hwnd(), msg.pt);
    // Returning false lets every message go on to normal dispatch; this hook only watches.
    return false;
}

void CSvtPatcherDlg::NameButtons() {
    for (const ButtonName& button : kButtonNames)
        SetWindowTextW(Item(button.id), Widen(button.name).c_str());
}

void CSvtPatcherDlg::LoadButtonImages() {
    for (int id : kImageOrder) {
        const size_t index = LookIndex(id);
        const ButtonLook& look = kButtonLooks[index];
        CSkinButton& button = buttons_[index];
        // The list follows CSkinButton's state order (normal, toggled, hover, toggled+hover,
        // disabled), not ButtonLook's field order.
        const int pictures[CSkinButton::kStateCount] = {look.normal, look.toggled, look.hover,
                                                        look.toggledHover, look.disabled};
        for (int state = 0; state < CSkinButton::kStateCount; ++state) {
            if (!pictures[state]) continue;
            // Each button owns a block of kStateCount images; the start button, at index 1, puts
            // its disabled picture (state 4) in slot 1 * kStateCount + 4.
            CGdiPlusBitmapResource& image = buttonImages_[index * CSkinButton::kStateCount + state];
            image.Load(pictures[state]);
            button.images[state] = &image;
        }
        // Set for every button, including those that only have a normal and a hover picture.
        button.hasHoverImage = true;
        if (id == IDC_BTN_START) EnableWindow(button.Hwnd(), FALSE);
    }
}

void CSvtPatcherDlg::AppendAboutItem() {
    wchar_t text[256] = {};
    // Without the About string no menu items are added; 256 is the buffer's length in characters.
    if (LoadStringW(GetModuleHandleW(nullptr), IDS_ABOUTBOX, text, 256) <= 0) return;
    HMENU menu = GetSystemMenu(Hwnd(), FALSE);
    if (!menu) return;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, text);
}

void CSvtPatcherDlg::SetIcons() {
    // WM_SETICON leaves the icons owned by bigIcon_ and smallIcon_, which live as long as the
    // window.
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
    PaintPending();  // what the run showed so far; the colours' reset below comes after it
    constexpr COLORREF kBarBackground = 0x00282722;
    // Index 0 colours the file bar and index 1 the overall bar, matching bars_.
    const std::array<COLORREF, 2> colours = {0x00B9A100, 0x00797979};
    for (size_t i = 0; i < bars_.size(); ++i) {
        bars_[i].backgroundColour = kBarBackground;
        bars_[i].barColour = colours[i];
        bars_[i].SetPos(0);
        bars_[i].upper = 100;
        bars_[i].lower = 0;
    }
}

// A minimised window shows the application icon in the middle of its client area.
void CSvtPatcherDlg::PaintIcon(HDC dc) {
    RECT client{};
    GetClientRect(Hwnd(), &client);
    const int w = GetSystemMetrics(SM_CXICON), h = GetSystemMetrics(SM_CYICON);
    // The background behind the icon is erased before the icon is drawn over it.
    SendMessageW(Hwnd(), WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    // Centred: with a client area 1024 wide and a 32-pixel icon, x = (1024 - 32 + 1) / 2 = 496.
    DrawIcon(dc, (client.right - w + 1) / 2, (client.bottom - h + 1) / 2, bigIcon_.get());
}

bool CSvtPatcherDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_PAINT: {
            PaintDC dc(Hwnd());
            // The whole picture is drawn on every paint; when minimised the icon goes on top.
            picture_.Draw(dc.get());
            if (IsIconic(Hwnd())) PaintIcon(dc.get());
            result = 0;
            return true;
        }
        case WM_PRINTCLIENT: {
            // Lets the skinned texts take the picture behind them, painted or not. The
            // caller's viewport origin places our picture.
            HDC dc = reinterpret_cast<HDC>(wParam);
            POINT origin{};
            // Setting the origin to 0,0 hands back the caller's origin, which then places the
            // picture in device units before being restored; a caller origin of (-20, -30) draws
            // the picture from (-20, -30).
            SetViewportOrgEx(dc, 0, 0, &origin);
            picture_.Draw(dc, origin);
            SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
            // Returning 1 tells the caller the client area was printed.
            result = 1;
            return true;
        }
        case WM_DPICHANGED:
            // HIWORD(wParam) is the new vertical density, which equals the horizontal one, and
            // lParam points to the suggested window rectangle.
            OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            result = 0;
            return true;
        case WM_TIMER:
            // Other timers are left to default handling.
            if (wParam != kPaintTimer) return false;
            PaintPending();
            result = 0;
            return true;
        // The run's own messages are passed on unchanged; the run interprets wParam and lParam.
        case WM_PATCH_CONNECT:
            run_.OnConnect();
            return true;
        case WM_PATCH_STEP:
            run_.OnStep(wParam);
            return true;
        case WM_TRANSFER_NOTIFY:
            run_.OnTransferNotify(wParam, lParam);
            return true;
        case WM_APPLY_NOTIFY:
            run_.OnApplyNotify(wParam, lParam);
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
        case WM_CTLCOLORBTN:
            // The skinned controls answer for themselves; others let the picture show through.
            if (ReflectToControl(message, wParam, lParam, result)) return true;
            // A transparent background mode and the null brush leave the window picture visible
            // behind the control's text.
            SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
            result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
            return true;
        default:
            return false;
    }
}

}  // namespace svt
