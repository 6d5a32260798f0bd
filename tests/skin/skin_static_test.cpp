// The skinned text label on a real window: its style after attaching, the parent's picture
// behind its text, and when it composes its text again.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "skin/skin_static.h"
#include "tests/skin/control_windows.h"

namespace svt {
namespace {

using test::CaptureClient;
using test::PictureParent;
using test::PumpMessages;

constexpr RECT kLabelPlace{37, 53, 237, 93};  // 200 x 40, away from the parent's corner
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

COLORREF PictureBehindLabel(int x, int y) {
    return PictureParent::PictureAt(kLabelPlace.left + x, kLabelPlace.top + y);
}

// The label's pixels that are not the parent's picture, by the colour they lean to: the picture
// is 128 in blue everywhere, white text (and its smoothed edges) is above, red text below.
struct Ink {
    int white = 0;
    int red = 0;
};

Ink InkOf(HWND label) {
    const test::ScreenCapture shot = CaptureClient(label);
    Ink ink;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const COLORREF pixel = shot.at(x, y);
            if (pixel == PictureBehindLabel(x, y)) continue;
            if (GetBValue(pixel) > 128) ++ink.white;
            if (GetBValue(pixel) < 128) ++ink.red;
        }
    return ink;
}

// --- Style ------------------------------------------------------------------------------------

struct StyleCase {
    const char* name;
    DWORD style;
};

void PrintTo(const StyleCase& c, std::ostream* os) { *os << c.name; }

class SkinStaticStyleTest : public testing::TestWithParam<StyleCase> {};

TEST_P(SkinStaticStyleTest, AttachMakesItOwnerDrawnWithNotify) {
    PictureParent parent(300, 150, true, true);
    HWND hwnd = parent.AddChild(L"Static", L"Ready", GetParam().style, kLabelPlace);
    ASSERT_NE(hwnd, nullptr);
    const LONG_PTR before = GetWindowLongPtrW(hwnd, GWL_STYLE);
    CSkinStatic label;

    ASSERT_TRUE(label.Attach(hwnd));

    const LONG_PTR after = GetWindowLongPtrW(hwnd, GWL_STYLE);
    EXPECT_EQ(after & 0x1F, SS_OWNERDRAW);
    EXPECT_EQ(after & ~LONG_PTR{0x1F}, (before & ~LONG_PTR{0x1F}) | SS_NOTIFY)
        << "other style bits changed";
}

INSTANTIATE_TEST_SUITE_P(
    Styles, SkinStaticStyleTest,
    testing::Values(StyleCase{"Left", SS_LEFT}, StyleCase{"Simple", SS_SIMPLE},
                    StyleCase{"RightCentredVertically", SS_RIGHT | SS_CENTERIMAGE},
                    StyleCase{"AlreadyNotifying", SS_CENTER | SS_NOTIFY}),
    [](const testing::TestParamInfo<StyleCase>& info) { return std::string(info.param.name); });

// --- The picture behind the text --------------------------------------------------------------

struct BackgroundCase {
    const char* name;
    bool answersPrintClient;
    bool clipChildren;
};

void PrintTo(const BackgroundCase& c, std::ostream* os) { *os << c.name; }

class SkinStaticBackgroundTest : public testing::TestWithParam<BackgroundCase> {};

TEST_P(SkinStaticBackgroundTest, TextIsDrawnOverTheParentsPicture) {
    const BackgroundCase& c = GetParam();
    PictureParent parent(300, 150, c.answersPrintClient, c.clipChildren);
    CSkinStatic label;
    ASSERT_TRUE(label.Attach(parent.AddChild(L"Static", L"Ready", SS_LEFT, kLabelPlace)));

    parent.Show();

    // Right of the text and below its line the label shows exactly what lies behind it.
    const test::ScreenCapture shot = CaptureClient(label.Hwnd());
    ASSERT_EQ(shot.width, 200);
    ASSERT_EQ(shot.height, 40);
    int wrong = 0, ink = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const bool clear = x >= 120 || y >= 28;
            const bool behind = shot.at(x, y) == PictureBehindLabel(x, y);
            if (clear && !behind) ++wrong;
            if (!clear && !behind) ++ink;
        }
    EXPECT_EQ(wrong, 0) << "e.g. (150, 30) is " << std::hex << shot.at(150, 30) << ", behind it "
                        << PictureBehindLabel(150, 30);
    EXPECT_GT(ink, 0) << "no text drawn";
    EXPECT_GT(InkOf(label.Hwnd()).white, 0) << "text not in the label's colour";
}

INSTANTIATE_TEST_SUITE_P(Parents, SkinStaticBackgroundTest,
                         testing::Values(BackgroundCase{"ParentPrintsItsPicture", true, true},
                                         BackgroundCase{"PictureOnlyOnScreen", false, false}),
                         [](const testing::TestParamInfo<BackgroundCase>& info) {
                             return std::string(info.param.name);
                         });

// --- Composing the text -----------------------------------------------------------------------

// A shown label, painted twice: the first paint composes in the default font, the second in the
// label's own. Its text colour is white until a test changes it; a recomposed text shows the
// colour the label has at that moment.
class SkinStaticTextTest : public testing::Test {
  protected:
    void SetUp() override {
        HWND hwnd = parent_.AddChild(L"Static", L"Ready", SS_LEFT, kLabelPlace);
        ASSERT_TRUE(label_.Attach(hwnd));
        label_.textColor = kWhite;
        label_.CreateTextFont(16, 0, L"Tahoma");
        parent_.Show();
        Repaint();
        ASSERT_GT(InkOf(hwnd).white, 0);
    }

    void Repaint() {
        InvalidateRect(label_.Hwnd(), nullptr, TRUE);
        UpdateWindow(label_.Hwnd());
        PumpMessages();
    }

    void SetText(const wchar_t* text) {
        SetWindowTextW(label_.Hwnd(), text);
        UpdateWindow(label_.Hwnd());
        PumpMessages();
    }

    PictureParent parent_{300, 150, true, true};
    CSkinStatic label_;
};

TEST_F(SkinStaticTextTest, SameTextAgainKeepsTheComposedText) {
    label_.textColor = kRed;

    SetText(L"Ready");

    const Ink ink = InkOf(label_.Hwnd());
    EXPECT_GT(ink.white, 0);
    EXPECT_EQ(ink.red, 0) << "the same text was composed again";
}

TEST_F(SkinStaticTextTest, NewTextIsComposedOnceOnTheNextPaint) {
    label_.textColor = kRed;

    SetText(L"Done");

    Ink ink = InkOf(label_.Hwnd());
    EXPECT_GT(ink.red, 0) << "the new text was not composed";
    EXPECT_EQ(ink.white, 0);

    label_.textColor = kWhite;
    Repaint();

    ink = InkOf(label_.Hwnd());
    EXPECT_GT(ink.red, 0);
    EXPECT_EQ(ink.white, 0) << "an unchanged text was composed again";
}

TEST_F(SkinStaticTextTest, ANewFontReleasesTheOneInUse) {
    SetText(L"Done");  // composed with the label's font
    const HFONT previous = label_.font();
    ASSERT_NE(previous, nullptr);

    label_.CreateTextFont(20, 0, L"Tahoma");

    EXPECT_EQ(GetObjectType(previous), 0u) << "the old font is still selected somewhere";
    SetText(L"Again");
    EXPECT_GT(InkOf(label_.Hwnd()).white, 0) << "the new font does not draw";
}

}  // namespace
}  // namespace svt
