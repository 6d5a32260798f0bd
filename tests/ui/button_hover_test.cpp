// The hover of the main window's buttons: flags, the sound on entering, a held switch.
#include <gtest/gtest.h>

#include "tests/skin/control_windows.h"
#include "ui/button_hover.h"

namespace svt {
namespace {

constexpr RECT kFirst{10, 10, 110, 40};
constexpr RECT kSwitch{10, 60, 110, 90};

class ButtonHoverTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(first_.Attach(parent_.AddChild(L"Button", L"", BS_PUSHBUTTON, kFirst)));
        ASSERT_TRUE(switch_.Attach(parent_.AddChild(L"Button", L"", BS_PUSHBUTTON, kSwitch)));
        hover_.Add(first_);
        hover_.Add(switch_, true);
        parent_.Show();
    }

    // A point of the parent's client area in screen coordinates.
    POINT At(int x, int y) const {
        POINT p{x, y};
        ClientToScreen(parent_.hwnd(), &p);
        return p;
    }

    test::PictureParent parent_{200, 120, true, true};
    CSkinButton first_;
    CSkinButton switch_;
    int sounds_ = 0;
    ButtonHover hover_{[this] { ++sounds_; }};
};

TEST_F(ButtonHoverTest, EnteringSoundsOncePerEntry) {
    hover_.OnMouseMove(At(150, 100));
    EXPECT_EQ(sounds_, 0);
    hover_.OnMouseMove(At(20, 20));
    EXPECT_TRUE(first_.hover);
    EXPECT_FALSE(switch_.hover);
    hover_.OnMouseMove(At(60, 30));  // within the same button
    EXPECT_EQ(sounds_, 1);
    hover_.OnMouseMove(At(150, 100));
    EXPECT_FALSE(first_.hover);
    hover_.OnMouseMove(At(20, 20));
    EXPECT_EQ(sounds_, 2);
    hover_.OnMouseMove(At(20, 70));  // straight onto the next one
    EXPECT_FALSE(first_.hover);
    EXPECT_TRUE(switch_.hover);
    EXPECT_EQ(sounds_, 3);
}

TEST_F(ButtonHoverTest, AHeldSwitchKeepsItsLook) {
    SendMessageW(switch_.Hwnd(), BM_SETSTATE, TRUE, 0);
    hover_.OnMouseMove(At(20, 70));
    EXPECT_FALSE(switch_.hover);
    EXPECT_EQ(sounds_, 0);
    SendMessageW(switch_.Hwnd(), BM_SETSTATE, FALSE, 0);
    hover_.OnMouseMove(At(20, 70));
    EXPECT_TRUE(switch_.hover);
    EXPECT_EQ(sounds_, 1);
}

}  // namespace
}  // namespace svt
