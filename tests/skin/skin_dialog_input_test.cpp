// The skinned dialog's pre-translation on a real dialog: keys that would end it are consumed,
// and a caption button acts only when pressed and released inside it. The input is queued for
// the dialog with the cursor where a player's would be.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "framework/text.h"
#include "skin/global.h"
#include "skin/skin_dialog.h"
#include "tests/support/test_support.h"

namespace svt {
namespace {

constexpr int kTemplate = 905;
constexpr UINT_PTR kGiveUpTimer = 1;
constexpr INT_PTR kStillOpen = 77;

// Queues `steps` once the dialog runs; ends with kStillOpen when nothing closed it by then.
class ProbeDialog : public CSkinDialog {
  public:
    std::function<void(HWND)> steps;

  protected:
    bool OnInitDialog() override {
        CSkinDialog::OnInitDialog();
        steps(Hwnd());
        SetTimer(Hwnd(), kGiveUpTimer, 1500, nullptr);
        return true;
    }
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        if (message == WM_TIMER && wParam == kGiveUpTimer) {
            EndDialog(kStillOpen);
            return true;
        }
        return false;  // the plain dialog's frame, as the settings dialog has
    }

  public:
    ProbeDialog() : CSkinDialog(kTemplate) {}
};

// The skin's caption buttons are 27 x 20.
class SkinDialogInputTest : public testing::Test {
  protected:
    void SetUp() override {
        CreateDirectoryW((folder_ / L"skin").c_str(), nullptr);
        test::WriteBmpFile(folder_ / L"skin\\box_exit.bmp", 27, 20, RGB(200, 30, 30));
        test::WriteBmpFile(folder_ / L"skin\\box_exit_on.bmp", 27, 20, RGB(30, 200, 30));
        GlobalSkin().UseSkinFolder(Narrow(folder_.path()), GetModuleHandleW(nullptr));
        GlobalSkin().SetSkinColours();
    }
    void TearDown() override { GlobalSkin().UseSkinFolder("C:\\no-skin", nullptr); }

    test::TempDir folder_;
};

POINT Middle(const RECT& rc) { return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}; }

// A non-client click queued at `pt`: down, then up at `release`.
void QueueClick(HWND dialog, POINT pt, POINT release) {
    SetCursorPos(pt.x, pt.y);
    PostMessageW(dialog, WM_NCLBUTTONDOWN, HTNOWHERE, MAKELPARAM(pt.x, pt.y));
    // Posted messages carry where the cursor is when they are queued.
    SetCursorPos(release.x, release.y);
    PostMessageW(dialog, WM_NCLBUTTONUP, HTNOWHERE, MAKELPARAM(release.x, release.y));
}

CaptionButtonRects ButtonsOf(HWND dialog) {
    RECT window{};
    GetWindowRect(dialog, &window);
    return CaptionButtonsOf(window, 27, 20);
}

TEST_F(SkinDialogInputTest, EnterEscapeAndAltF4DoNotEndIt) {
    ProbeDialog dialog;
    dialog.steps = [](HWND hwnd) {
        HWND ok = GetDlgItem(hwnd, 1);
        for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
            PostMessageW(ok, WM_KEYDOWN, key, 0);
            PostMessageW(ok, WM_KEYUP, key, 0);
        }
        PostMessageW(ok, WM_SYSKEYDOWN, VK_F4, 1u << 29);
    };
    EXPECT_EQ(dialog.DoModal(), kStillOpen);
}

TEST_F(SkinDialogInputTest, ExitPressedAndReleasedInsideCloses) {
    ProbeDialog dialog;
    dialog.steps = [](HWND hwnd) {
        const POINT exit = Middle(ButtonsOf(hwnd).exit);
        QueueClick(hwnd, exit, exit);
    };
    ASSERT_EQ(GlobalSkin().Bitmap(11).width(), 27);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.pressedButton(), 0);
}

TEST_F(SkinDialogInputTest, ExitReleasedOnAnotherButtonDoesNothing) {
    ProbeDialog dialog;
    dialog.steps = [](HWND hwnd) {
        const CaptionButtonRects buttons = ButtonsOf(hwnd);
        QueueClick(hwnd, Middle(buttons.exit), Middle(buttons.maxRestore));
    };
    EXPECT_EQ(dialog.DoModal(), kStillOpen);
    EXPECT_EQ(dialog.pressedButton(), 0);
}

}  // namespace
}  // namespace svt
