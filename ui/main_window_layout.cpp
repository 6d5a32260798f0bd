#include "ui/main_window_layout.h"

#include "framework/dpi_scale.h"
#include "resources/resource_ids.h"

namespace svt {

namespace {

// The template's texts and bars were laid out in dialog units of Arial 9 pt, whose base units
// are 7 x 15 pixels. Converting with those, rather than with whatever face stands in for Arial
// on this system, keeps them where the picture expects them.
constexpr int kTemplateBaseX = 7;
constexpr int kTemplateBaseY = 15;

struct DialogUnits {
    int id;
    int x, y, cx, cy;
};

// As the template has them.
constexpr std::array<DialogUnits, 7> kTextsAndBars = {{
    {IDC_TXT_PERCENT, 11, 255, 78, 27},
    {IDC_TXT_STATUS, 95, 258, 157, 8},
    {IDC_TXT_COUNTER, 95, 269, 93, 11},
    {IDC_TXT_TIME_LABEL, 190, 267, 63, 10},
    {IDC_TXT_TIME, 220, 267, 63, 10},
    {IDC_PROGRESS_FILE, 11, 286, 428, 4},
    {IDC_PROGRESS_TOTAL, 11, 293, 428, 4},
}};

constexpr RECT Pixels(int x, int y, int width, int height) {
    return RECT{x, y, x + width, y + height};
}

// The dialog manager's rounding: each of x, y, width and height on its own, to the nearest.
constexpr int Scale(int units, int base, int per) { return (units * base + per / 2) / per; }

constexpr ControlPlace InArialPixels(const DialogUnits& u) {
    return {u.id, Pixels(Scale(u.x, kTemplateBaseX, 4), Scale(u.y, kTemplateBaseY, 8),
                         Scale(u.cx, kTemplateBaseX, 4), Scale(u.cy, kTemplateBaseY, 8))};
}

constexpr std::array<ControlPlace, 19> MakePlaces() {
    std::array<ControlPlace, 19> places = {{
        {IDC_BTN_CLOSE, Pixels(970, 0, 24, 27)},
        {IDC_BTN_MINIMIZE, Pixels(944, 0, 24, 27)},
        {IDC_BTN_SETTINGS, Pixels(918, 0, 24, 27)},
        {IDC_CHK_AUTOSTART, Pixels(780, 455, 230, 26)},
        {IDC_BTN_START, Pixels(780, 490, 227, 72)},
        {IDC_BTN_FILECHECK, Pixels(685, 500, 85, 32)},
        {IDC_BTN_HOMEPAGE, Pixels(0, 150, 204, 30)},
        {IDC_BTN_MEMBERSHIP, Pixels(0, 185, 204, 30)},
        {IDC_BTN_NOTICE, Pixels(0, 220, 204, 30)},
        {IDC_BTN_GUIDE, Pixels(0, 255, 204, 30)},
        {IDC_BTN_SUPPORT, Pixels(0, 290, 204, 30)},
        {IDC_NOTICE_BROWSER, Pixels(817, 335, 191, 95)},
    }};
    for (size_t i = 0; i < kTextsAndBars.size(); ++i)
        places[12 + i] = InArialPixels(kTextsAndBars[i]);
    return places;
}

constexpr std::array<ControlPlace, 19> kPlaces = MakePlaces();

constexpr std::array<TextLook, 5> kTextLooks = {{
    {0x00B8A000, L"Rix밝은고딕B", 50, 20},
    {0x00C7C7C7, L"Rix밝은고딕M", 15, 5},
    {0x00B8A000, L"Rix밝은고딕M", 15, 5},
    {0x00C7C7C7, L"Rix밝은고딕M", 15, 5},
    {0x00B8A000, L"Rix밝은고딕M", 15, 5},
}};

// The template's own centring used its size in dialog units, before the window took its pixel
// size: centre the window as it now is.
void CentreOnWorkArea(HWND window, SIZE size) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    const RECT& work = monitor.rcWork;
    const int x = work.left + (work.right - work.left - size.cx) / 2;
    const int y = work.top + (work.bottom - work.top - size.cy) / 2;
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

const std::array<ControlPlace, 19>& MainWindowPlaces() { return kPlaces; }

const std::array<TextLook, 5>& MainWindowTextLooks() { return kTextLooks; }

TextLook MainWindowTextLook(size_t index, UINT dpi) {
    TextLook look = kTextLooks[index];
    look.height = ScaleForDpi(look.height, dpi);
    look.width = ScaleForDpi(look.width, dpi);
    return look;
}

void PlaceMainWindow(HWND window, UINT dpi) {
    const SIZE size = ScaleSizeForDpi({kMainWindowWidth, kMainWindowHeight}, dpi);
    SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CentreOnWorkArea(window, size);
    PlaceMainWindowControls(window, dpi);
}

void PlaceMainWindowControls(HWND window, UINT dpi) {
    for (const ControlPlace& place : kPlaces) {
        const RECT r = ScaleRectForDpi(place.rect, dpi);
        SetWindowPos(GetDlgItem(window, place.id), nullptr, r.left, r.top, r.right - r.left,
                     r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
}

}  // namespace svt
