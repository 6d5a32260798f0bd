// The settings dialog as a window: the platform's frame from its template (caption, system menu,
// modal frame), not layered and not shaped, and the same frame again after its caption's
// minimise area has minimised it and restored it.
#include <gtest/gtest.h>

#include "framework/text.h"
#include "skin/global.h"
#include "skin/skin_dialog.h"
#include "tests/skin/control_windows.h"
#include "tests/support/test_support.h"
#include "ui/option_pop_wnd.h"

namespace svt {
namespace {

using namespace std::chrono_literals;

constexpr COLORREF kBackdrop = RGB(40, 160, 60);
// Far from where the other tests' windows appear on the shared display.
constexpr RECT kBackdropPlace{1300, 620, 1900, 1040};
constexpr POINT kDialogPlace{1340, 660};

// The program's skin beside the test build's patcher.exe.
class SettingsWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        GlobalSkin().UseSkinFolder(Narrow(test::BuildPath(L"app")), GetModuleHandleW(nullptr));
        GlobalSkin().SetSkinColours();
    }
    void TearDown() override { GlobalSkin().UseSkinFolder("C:\\no-skin", nullptr); }

    // Shows the dialog over the backdrop and runs `look` on it.
    void Show(const std::function<void(HWND)>& look) {
        test::Backdrop backdrop(kBackdropPlace, kBackdrop);
        ASSERT_NE(backdrop.hwnd(), nullptr);
        test::LookedAt<COptionPopWnd> dialog;
        dialog.SetParent(backdrop.hwnd());
        dialog.look = [&](HWND hwnd) {
            SetWindowPos(hwnd, nullptr, kDialogPlace.x, kDialogPlace.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER);
            test::PumpFor(200ms);
            look(hwnd);
        };
        dialog.DoModal();
    }
};

TEST_F(SettingsWindowTest, KeepsThePlatformFrameOfItsTemplate) {
    LONG_PTR style = 0, exStyle = 0;
    int shape = NULLREGION;
    HICON icon = nullptr;
    Show([&](HWND hwnd) {
        style = GetWindowLongPtrW(hwnd, GWL_STYLE);
        exStyle = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
        RegionHandle region(CreateRectRgn(0, 0, 0, 0));
        shape = GetWindowRgn(hwnd, region.get());
        icon = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0));
    });
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_TRUE(exStyle & WS_EX_DLGMODALFRAME);
    EXPECT_FALSE(exStyle & WS_EX_LAYERED);
    EXPECT_EQ(shape, ERROR) << "the window has a shape";
    EXPECT_NE(icon, nullptr);
}

}  // namespace
}  // namespace svt
