// The main window's places on a real window made from its template: every placed control at its
// pixel rectangle and the window centred on its work area, whatever face stands in for the
// template's font (main_window_layout.sh runs the same cases where "Arial" is a wide face).
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>

#include "framework/dialog.h"
#include "resources/resource_ids.h"
#include "tests/skin/control_windows.h"
#include "ui/main_window_layout.h"

namespace svt {
namespace {

// The main window's template with nothing but the placing of its initialisation.
class PlacedWindow : public Dialog {
  public:
    PlacedWindow() : Dialog(IDD_SVTPATCHER_DIALOG) {}

  protected:
    bool OnInitDialog() override {
        Dialog::OnInitDialog();
        PlaceMainWindow(Hwnd());
        return true;
    }
};

struct Placed {
    RECT window{};
    RECT work{};
    SIZE baseUnits{};
    std::vector<std::pair<int, RECT>> controls;
};

RECT InParent(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// One window for all cases: what the placing left, read from the live window.
const Placed& PlacedOnce() {
    static const Placed placed = [] {
        Placed p;
        test::LookedAt<PlacedWindow> window;
        window.look = [&](HWND hwnd) {
            GetWindowRect(hwnd, &p.window);
            MONITORINFO monitor{};
            monitor.cbSize = sizeof monitor;
            GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
            p.work = monitor.rcWork;
            RECT units{0, 0, 4, 8};
            MapDialogRect(hwnd, &units);
            p.baseUnits = {units.right, units.bottom};
            for (HWND child = GetWindow(hwnd, GW_CHILD); child;
                 child = GetWindow(child, GW_HWNDNEXT))
                p.controls.emplace_back(GetDlgCtrlID(child), InParent(child));
        };
        window.DoModal();
        // The shell test checks that its prefix gives the template font other units.
        std::printf("dialog base units: %ld x %ld\n", p.baseUnits.cx, p.baseUnits.cy);
        return p;
    }();
    return placed;
}

struct PlaceCase {
    const char* name;
    int id;
    RECT rect;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class MainWindowPlaceTest : public testing::TestWithParam<PlaceCase> {};

TEST_P(MainWindowPlaceTest, SitsAtItsPixelRectangle) {
    const Placed& placed = PlacedOnce();
    const PlaceCase& c = GetParam();
    const RECT* found = nullptr;
    for (const auto& [id, rect] : placed.controls)
        if (id == c.id) found = &rect;
    ASSERT_NE(found, nullptr) << "no control " << c.id;
    EXPECT_EQ(found->left, c.rect.left);
    EXPECT_EQ(found->top, c.rect.top);
    EXPECT_EQ(found->right, c.rect.right);
    EXPECT_EQ(found->bottom, c.rect.bottom);
}

// Texts and bars: the template's dialog units with Arial 9 pt's base units (7 x 15).
INSTANTIATE_TEST_SUITE_P(
    Controls, MainWindowPlaceTest,
    testing::Values(PlaceCase{"Close", IDC_BTN_CLOSE, {970, 0, 994, 27}},
                    PlaceCase{"Minimise", IDC_BTN_MINIMIZE, {944, 0, 968, 27}},
                    PlaceCase{"Settings", IDC_BTN_SETTINGS, {918, 0, 942, 27}},
                    PlaceCase{"AutoStart", IDC_CHK_AUTOSTART, {780, 455, 1010, 481}},
                    PlaceCase{"Start", IDC_BTN_START, {780, 490, 1007, 562}},
                    PlaceCase{"FileCheck", IDC_BTN_FILECHECK, {685, 500, 770, 532}},
                    PlaceCase{"Homepage", IDC_BTN_HOMEPAGE, {0, 150, 204, 180}},
                    PlaceCase{"Membership", IDC_BTN_MEMBERSHIP, {0, 185, 204, 215}},
                    PlaceCase{"Notice", IDC_BTN_NOTICE, {0, 220, 204, 250}},
                    PlaceCase{"Guide", IDC_BTN_GUIDE, {0, 255, 204, 285}},
                    PlaceCase{"Support", IDC_BTN_SUPPORT, {0, 290, 204, 320}},
                    PlaceCase{"NoticePane", IDC_NOTICE_BROWSER, {817, 335, 1008, 430}},
                    PlaceCase{"Percent", IDC_TXT_PERCENT, {19, 478, 156, 529}},
                    PlaceCase{"Status", IDC_TXT_STATUS, {166, 484, 441, 499}},
                    PlaceCase{"Counter", IDC_TXT_COUNTER, {166, 504, 329, 525}},
                    PlaceCase{"TimeLabel", IDC_TXT_TIME_LABEL, {333, 501, 443, 520}},
                    PlaceCase{"TimeText", IDC_TXT_TIME, {385, 501, 495, 520}},
                    PlaceCase{"FileBar", IDC_PROGRESS_FILE, {19, 536, 768, 544}},
                    PlaceCase{"OverallBar", IDC_PROGRESS_TOTAL, {19, 549, 768, 557}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MainWindowPlacementTest, TheWindowIsItsPictureCentredOnTheWorkArea) {
    const Placed& placed = PlacedOnce();
    const RECT& w = placed.window;
    const RECT& work = placed.work;
    EXPECT_EQ(w.right - w.left, 1024);
    EXPECT_EQ(w.bottom - w.top, 576);
    EXPECT_EQ(w.left - work.left, work.right - w.right) << "not centred across";
    EXPECT_EQ(w.top - work.top, work.bottom - w.bottom) << "not centred down";
}

}  // namespace
}  // namespace svt
