// The main window on a screen of 144 DPI (150 %): font_prefix.sh @144 runs these cases in a copy of
// the test prefix set to that density. The program carries the patcher's manifest, so the system
// leaves the scaling to it, as it does for the patcher: the window at 1536 x 864, every control
// at one and a half times its place, the texts at one and a half times their size. A screenshot
// of the window lands in the build folder.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>

#include "framework/dialog.h"
#include "framework/gdi.h"
#include "framework/gdiplus_session.h"
#include "framework/window_dpi.h"
#include "resources/resource_ids.h"
#include "skin/gdiplus_bitmap.h"
#include "skin/skin_button.h"
#include "skin/skin_static.h"
#include "tests/skin/control_windows.h"
#include "tests/support/test_support.h"
#include "ui/main_window_layout.h"
#include "ui/option_pop_wnd.h"
#include "ui/window_picture.h"
#include "framework/text.h"
#include "skin/global.h"

namespace svt {
namespace {

using namespace std::chrono_literals;

// A side at 150 %, the nearest pixel, halves up: what the test expects, worked out on its own.
int AtOneAndAHalf(int value) { return (value * 3 + 1) / 2; }

struct ButtonPictures {
    int id;
    int normal;
};
constexpr std::array<ButtonPictures, 11> kButtons = {{
    {IDC_BTN_CLOSE, IDB_PNG_CLOSE},
    {IDC_BTN_MINIMIZE, IDB_PNG_MINIMIZE},
    {IDC_BTN_SETTINGS, IDB_PNG_SETTINGS},
    {IDC_CHK_AUTOSTART, IDB_PNG_AUTOSTART},
    {IDC_BTN_START, IDB_PNG_START},
    {IDC_BTN_FILECHECK, IDB_PNG_FILECHECK},
    {IDC_BTN_HOMEPAGE, IDB_PNG_HOMEPAGE},
    {IDC_BTN_MEMBERSHIP, IDB_PNG_MEMBERSHIP},
    {IDC_BTN_NOTICE, IDB_PNG_NOTICE},
    {IDC_BTN_GUIDE, IDB_PNG_GUIDE},
    {IDC_BTN_SUPPORT, IDB_PNG_SUPPORT},
}};

// The main window's template with its picture, places, button pictures and texts, each taken at
// the window's density as the main window takes them.
class ScaledWindow : public Dialog {
  public:
    ScaledWindow() : Dialog(IDD_SVTPATCHER_DIALOG) {
        for (size_t i = 0; i < kButtons.size(); ++i) BindControl(kButtons[i].id, buttons_[i]);
        for (int i = 0; i < 5; ++i) BindControl(IDC_TXT_PERCENT + i, labels_[i]);
    }
    CSkinStatic& label(int i) { return labels_[i]; }

  protected:
    bool OnInitDialog() override {
        const UINT dpi = WindowDpi(Hwnd());
        std::printf("window dpi: %u\n", dpi);
        picture_.Compose(dpi);
        Dialog::OnInitDialog();
        PlaceMainWindow(Hwnd(), dpi);
        for (size_t i = 0; i < kButtons.size(); ++i) {
            images_[i].Load(kButtons[i].normal);
            buttons_[i].images[CSkinButton::kNormal] = &images_[i];
        }
        const wchar_t* texts[5] = {L"42%", L"서버와 연결중입니다", L"파일 3 / 12", L"남은 시간",
                                   L"1분 20초"};
        for (size_t i = 0; i < labels_.size(); ++i) {
            const TextLook look = MainWindowTextLook(i, dpi);
            labels_[i].textColor = look.colour;
            labels_[i].CreateTextFont(look.height, look.width, look.face);
            SetWindowTextW(labels_[i].Hwnd(), texts[i]);
        }
        return true;
    }

    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        if (message == WM_PAINT) {
            PaintDC dc(Hwnd());
            picture_.Draw(dc.get());
            result = 0;
            return true;
        }
        if (message == WM_PRINTCLIENT) {
            HDC dc = reinterpret_cast<HDC>(wParam);
            POINT origin{};
            SetViewportOrgEx(dc, 0, 0, &origin);
            picture_.Draw(dc, origin);
            SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
            result = 1;
            return true;
        }
        if (message == WM_CTLCOLORSTATIC || message == WM_CTLCOLORBTN) {
            // The picture control beneath everything lets the picture show through.
            if (ReflectToControl(message, wParam, lParam, result)) return true;
            SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
            result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
            return true;
        }
        return false;
    }

  private:
    GdiplusSession gdiplus_;
    WindowPicture picture_{kMainWindowWidth, kMainWindowHeight};
    std::array<CSkinButton, 11> buttons_;
    std::array<CGdiPlusBitmapResource, 11> images_;
    std::array<CSkinStatic, 5> labels_;
};

RECT InParent(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

int CellHeight(HFONT font) {
    MemoryDC dc(CreateCompatibleDC(nullptr));
    ScopedSelect select(dc.get(), font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.get(), &metrics);
    return metrics.tmHeight;
}

struct Seen {
    UINT dpi = 0;
    RECT window{};
    std::vector<std::pair<int, RECT>> controls;
    std::array<int, 5> cellHeights{};
};

// One window for all cases, with its screenshot.
const Seen& SeenOnce() {
    static const Seen seen = [] {
        Seen s;
        test::LookedAt<ScaledWindow> window;
        window.look = [&](HWND hwnd) {
            s.dpi = WindowDpi(hwnd);
            GetWindowRect(hwnd, &s.window);
            for (const ControlPlace& place : MainWindowPlaces())
                s.controls.emplace_back(place.id, InParent(GetDlgItem(hwnd, place.id)));
            for (int i = 0; i < 5; ++i) s.cellHeights[i] = CellHeight(window.label(i).font());
            test::PumpFor(300ms);
            RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            test::PumpFor(300ms);
            test::SaveCapture(test::CaptureScreen(s.window),
                              test::BuildPath(L"dpi-main-window-144.bmp"));
        };
        window.DoModal();
        return s;
    }();
    return seen;
}

TEST(DpiWindowTest, WindowIsOneAndAHalfTimesItsPicture) {
    const Seen& seen = SeenOnce();
    ASSERT_EQ(seen.dpi, 144u);
    EXPECT_EQ(seen.window.right - seen.window.left, 1536);
    EXPECT_EQ(seen.window.bottom - seen.window.top, 864);
}

TEST(DpiWindowTest, EveryControlAtOneAndAHalfTimesItsPlace) {
    const Seen& seen = SeenOnce();
    ASSERT_EQ(seen.controls.size(), MainWindowPlaces().size());
    for (size_t i = 0; i < seen.controls.size(); ++i) {
        const RECT& base = MainWindowPlaces()[i].rect;
        const RECT& got = seen.controls[i].second;
        EXPECT_EQ(got.left, AtOneAndAHalf(base.left)) << "control " << seen.controls[i].first;
        EXPECT_EQ(got.top, AtOneAndAHalf(base.top)) << "control " << seen.controls[i].first;
        EXPECT_EQ(got.right, AtOneAndAHalf(base.right)) << "control " << seen.controls[i].first;
        EXPECT_EQ(got.bottom, AtOneAndAHalf(base.bottom)) << "control " << seen.controls[i].first;
    }
}

TEST(DpiWindowTest, TextsAtOneAndAHalfTimesTheirSize) {
    const Seen& seen = SeenOnce();
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(seen.cellHeights[i], AtOneAndAHalf(MainWindowTextLooks()[i].height))
            << "text " << i;
}

// The settings dialog at the same density: the fonts it gives in pixels grow with the template's
// own; and a screenshot.
TEST(DpiSettingsTest, GroupAndLabelFontsAtOneAndAHalfTimesTheirSize) {
    GlobalSkin().UseSkinFolder(Narrow(test::BuildPath(L"app")), GetModuleHandleW(nullptr));
    GlobalSkin().SetSkinColours();
    RECT place{};
    int groupHeight = 0, labelHeight = 0;
    test::LookedAt<COptionPopWnd> dialog;
    dialog.look = [&](HWND hwnd) {
        auto fontOf = [&](int id) {
            return reinterpret_cast<HFONT>(SendDlgItemMessageW(hwnd, id, WM_GETFONT, 0, 0));
        };
        groupHeight = CellHeight(fontOf(IDC_GRP_RESOLUTION));
        labelHeight = CellHeight(fontOf(IDC_LBL_RESOLUTION));
        test::PumpFor(300ms);
        GetWindowRect(hwnd, &place);
        test::SaveCapture(test::CaptureScreen(place), test::BuildPath(L"dpi-settings-144.bmp"));
    };
    dialog.DoModal();
    GlobalSkin().UseSkinFolder("C:\\no-skin", nullptr);
    std::printf("settings dialog: %ld x %ld\n", place.right - place.left, place.bottom - place.top);
    EXPECT_NEAR(groupHeight, AtOneAndAHalf(18), 1);
    EXPECT_NEAR(labelHeight, AtOneAndAHalf(13), 1);
}

}  // namespace
}  // namespace svt
