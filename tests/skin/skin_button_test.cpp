// The skinned button on a real window: its pictures decoded from resources, composed over the
// parent's pixels and chosen by the hover, toggled and disabled states.
#include <gtest/gtest.h>

#include <ostream>

#include "framework/gdiplus_headers.h"
#include "framework/gdiplus_session.h"
#include "skin/gdiplus_bitmap.h"
#include "skin/skin_button.h"
#include "tests/skin/control_windows.h"

namespace svt {
namespace {

using test::CaptureClient;
using test::PictureParent;
using test::PumpMessages;

constexpr int kClosePng = 901, kCloseHoverPng = 902, kNotAPicture = 903, kEmpty = 904;
constexpr RECT kButtonPlace{37, 53, 37 + 24, 53 + 27};  // the close button's size

// --- Loading ----------------------------------------------------------------------------------

struct LoadCase {
    const char* name;
    int id;
    bool loads;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class BitmapResourceTest : public testing::TestWithParam<LoadCase> {
  protected:
    GdiplusSession gdiplus_;
};

TEST_P(BitmapResourceTest, LoadsOnlyDecodablePictures) {
    CGdiPlusBitmapResource picture;
    ASSERT_TRUE(picture.Load(kClosePng));  // a failing load must drop what was there
    EXPECT_EQ(picture.Load(GetParam().id), GetParam().loads);
    EXPECT_EQ(picture.bitmap() != nullptr, GetParam().loads);
    if (GetParam().loads) {
        EXPECT_EQ(picture.bitmap()->GetWidth(), 24u);
        EXPECT_EQ(picture.bitmap()->GetHeight(), 27u);
        // The pixels are read from the block after Load has returned.
        Gdiplus::Color colour;
        EXPECT_EQ(picture.bitmap()->GetPixel(12, 13, &colour), Gdiplus::Ok);
    }
}

INSTANTIATE_TEST_SUITE_P(Resources, BitmapResourceTest,
                         testing::Values(LoadCase{"Png", kClosePng, true},
                                         LoadCase{"Missing", 999, false},
                                         LoadCase{"Empty", kEmpty, false},
                                         LoadCase{"NotAPicture", kNotAPicture, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Drawing ----------------------------------------------------------------------------------

// What a picture over the parent's pixels must look like at a point: the parent where the
// picture is transparent, the picture where it is opaque; blends are not judged.
enum class Expect { kParent, kPicture, kBlend };

class SkinButtonTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(close_.Load(kClosePng));
        ASSERT_TRUE(hover_.Load(kCloseHoverPng));
        hwnd_ = parent_.AddChild(L"Button", L"x", BS_PUSHBUTTON, kButtonPlace);
        ASSERT_TRUE(button_.Attach(hwnd_));
    }

    void Show() {
        parent_.Show();
        PumpMessages();
    }

    void Repaint() {
        InvalidateRect(hwnd_, nullptr, TRUE);
        UpdateWindow(hwnd_);
        PumpMessages();
    }

    // Counts the points where the button shows something other than `picture` over the parent.
    static int Mismatches(HWND hwnd, const CGdiPlusBitmapResource& picture) {
        const test::ScreenCapture shot = CaptureClient(hwnd);
        int wrong = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) {
                Gdiplus::Color c;
                picture.bitmap()->GetPixel(x, y, &c);
                const COLORREF pixel = shot.at(x, y);
                if (c.GetA() == 0)
                    wrong += pixel !=
                             PictureParent::PictureAt(kButtonPlace.left + x, kButtonPlace.top + y);
                else if (c.GetA() == 255)
                    wrong += pixel != RGB(c.GetR(), c.GetG(), c.GetB());
            }
        return wrong;
    }

    GdiplusSession gdiplus_;
    PictureParent parent_{300, 150, true, true};
    CGdiPlusBitmapResource close_;
    CGdiPlusBitmapResource hover_;
    CSkinButton button_;
    HWND hwnd_ = nullptr;
};

TEST_F(SkinButtonTest, AttachMakesItOwnerDrawn) {
    EXPECT_EQ(GetWindowLongPtrW(hwnd_, GWL_STYLE) & 0x1F, BS_OWNERDRAW);
}

TEST_F(SkinButtonTest, ShowsItsPictureOverTheParentAndTheHoverPictureOnHover) {
    button_.images[CSkinButton::kNormal] = &close_;
    button_.images[CSkinButton::kHover] = &hover_;
    button_.hasHoverImage = true;
    Show();
    EXPECT_EQ(Mismatches(hwnd_, close_), 0);
    EXPECT_GT(Mismatches(hwnd_, hover_), 0) << "the two pictures must differ for this test";

    button_.hover = true;
    Repaint();
    EXPECT_EQ(Mismatches(hwnd_, hover_), 0);

    button_.hover = false;
    Repaint();
    EXPECT_EQ(Mismatches(hwnd_, close_), 0);
}

TEST_F(SkinButtonTest, ADisabledPictureWinsOverEveryFlag) {
    button_.images[CSkinButton::kNormal] = &close_;
    button_.images[CSkinButton::kDisabled] = &hover_;
    button_.hasHoverImage = true;
    EnableWindow(hwnd_, FALSE);
    Show();
    EXPECT_EQ(Mismatches(hwnd_, hover_), 0);
    button_.toggled = true;
    button_.hover = true;
    Repaint();
    EXPECT_EQ(Mismatches(hwnd_, hover_), 0);
    EnableWindow(hwnd_, TRUE);
    button_.toggled = false;
    button_.hover = false;
    Repaint();
    EXPECT_EQ(Mismatches(hwnd_, close_), 0);
}

TEST_F(SkinButtonTest, WithoutADisabledPictureADisabledButtonLooksNormal) {
    button_.images[CSkinButton::kNormal] = &close_;
    EnableWindow(hwnd_, FALSE);
    Show();
    EXPECT_EQ(Mismatches(hwnd_, close_), 0);
}

TEST_F(SkinButtonTest, PicturesAreComposedOnceAtTheFirstPaint) {
    button_.images[CSkinButton::kNormal] = &close_;
    Show();
    button_.images[CSkinButton::kNormal] = &hover_;
    Repaint();
    EXPECT_EQ(Mismatches(hwnd_, close_), 0);
}

TEST_F(SkinButtonTest, PaintingSettles) {
    // The button's own erase must not ask for another paint, or it would repaint for ever.
    button_.images[CSkinButton::kNormal] = &close_;
    Show();
    test::PaintCounter paints(hwnd_);
    Repaint();
    PumpMessages();
    EXPECT_EQ(paints.count(), 1);
}

// With the keyboard's focus the button shows a frame over its picture, and loses it with the
// focus; Enter and Space press it.
TEST_F(SkinButtonTest, TheKeyboardFocusShowsAndTheKeysPressIt) {
    button_.images[CSkinButton::kNormal] = &close_;
    Show();
    // Focused, but the keyboard has not been used: no frame yet.
    SetFocus(hwnd_);
    Repaint();
    EXPECT_EQ(Mismatches(hwnd_, close_), 0);
    // As after the player's first Tab.
    ShowKeyboardCues(hwnd_);
    Repaint();
    EXPECT_GT(Mismatches(hwnd_, close_), 0);

    for (const WPARAM key : {WPARAM{VK_RETURN}, WPARAM{VK_SPACE}}) {
        const int before = parent_.clicks;
        for (const UINT message : {UINT{WM_KEYDOWN}, UINT{WM_KEYUP}}) {
            MSG msg{hwnd_, message, key, 0, 0, {}};
            if (!button_.PreTranslateMessage(msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        PumpMessages();
        EXPECT_EQ(parent_.clicks, before + 1) << key;
    }

    SetFocus(parent_.hwnd());
    Repaint();
    EXPECT_EQ(Mismatches(hwnd_, close_), 0);
}

TEST_F(SkinButtonTest, ADoubleClickIsASecondPress) {
    MSG msg{};
    msg.hwnd = hwnd_;
    msg.message = WM_LBUTTONDBLCLK;
    EXPECT_FALSE(button_.PreTranslateMessage(msg));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_LBUTTONDOWN));
}

}  // namespace
}  // namespace svt
