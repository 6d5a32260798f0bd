// The skinned progress bar on a real window: repaints only when the bar's width changes, the
// two colour areas it paints, an empty range, no window, and a size change.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>

#include "skin/progress_ctrl.h"
#include "tests/skin/control_windows.h"

namespace svt {
namespace {

using test::CaptureClient;
using test::PaintCounter;
using test::PictureParent;
using test::PumpMessages;

// Bar widths are position fractions of 428 columns, cut to whole pixels: 50 of 100 gives 214, and
// 7 of 100 gives 29.96, cut to 29.
constexpr int kBarWidth = 428;
constexpr int kBarHeight = 20;
constexpr COLORREF kBarColour = RGB(200, 30, 40);
constexpr COLORREF kBackgroundColour = RGB(20, 160, 90);
// A third colour, neither the bar's nor the background's, so pixels that no paint reached stand
// out in a capture.
constexpr COLORREF kMarker = RGB(250, 240, 10);

// A shown window with one progress bar whose client area is 428 x 20 pixels.
class ProgressBarTest : public testing::Test {
  protected:
    void SetUp() override {
        // No border style is asked for; ResizeClient below sets the client size whatever the class
        // adds.
        HWND hwnd = parent_.AddChild(PROGRESS_CLASSW, L"", 0, {10, 10, 10 + kBarWidth, 30});
        ASSERT_NE(hwnd, nullptr);
        ResizeClient(hwnd, kBarWidth, kBarHeight);
        bar_.barColour = kBarColour;
        bar_.backgroundColour = kBackgroundColour;
        ASSERT_TRUE(bar_.Attach(hwnd));
        parent_.Show();
        // Created after Show, so the paints from showing the window are not counted; the subclass
        // sees each WM_PAINT before the control does.
        counter_ = std::make_unique<PaintCounter>(hwnd);
    }

    // Gives the control a client area of the size, whatever border it has.
    static void ResizeClient(HWND hwnd, int width, int height) {
        RECT window{}, client{};
        GetWindowRect(hwnd, &window);
        GetClientRect(hwnd, &client);
        // The border is the window size minus the client size; for a window 432 wide with a client
        // 428 wide, the new width is 428 + 4.
        SetWindowPos(hwnd, nullptr, 0, 0, width + (window.right - window.left) - client.right,
                     height + (window.bottom - window.top) - client.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    HWND hwnd() const { return bar_.Hwnd(); }
    int paints() const { return counter_->count(); }

    // Columns left of `barWidth` in the bar colour, the rest in the background colour.
    void ExpectBar(int barWidth) const {
        const test::ScreenCapture shot = CaptureClient(hwnd());
        ASSERT_EQ(shot.width, kBarWidth);
        ASSERT_EQ(shot.height, kBarHeight);
        int wrong = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
                wrong += shot.at(x, y) != (x < barWidth ? kBarColour : kBackgroundColour);
        // min and max keep both columns inside the capture when barWidth is 0 or 428.
        EXPECT_EQ(wrong, 0) << "first row at columns " << barWidth - 1 << " and " << barWidth
                            << ": " << std::hex << shot.at(std::max(barWidth - 1, 0), 0) << " "
                            << shot.at(std::min(barWidth, kBarWidth - 1), 0);
    }

    // The parent answers print-client requests and clips its children.
    PictureParent parent_{500, 60, true, true};
    CMyProgressCtrl bar_;
    std::unique_ptr<PaintCounter> counter_;
};

TEST_F(ProgressBarTest, HalfwayIsHalfTheWidthAndReturnsThePreviousPosition) {
    // A new bar starts at position 0, which SetPos returns as the previous one.
    ASSERT_EQ(bar_.SetPos(20), 0);
    // Only the paint caused by the next SetPos is counted.
    counter_->Reset();

    EXPECT_EQ(bar_.SetPos(50), 20);

    EXPECT_EQ(bar_.lastBarWidth(), 214);
    // No messages are pumped first, so the one paint happens before SetPos returns.
    EXPECT_EQ(paints(), 1);
    ExpectBar(214);
}

// --- Repaints ---------------------------------------------------------------------------------

struct RepaintCase {
    const char* name;
    int lower;
    int upper;
    int first;
    int second;
    int secondWidth;
    bool repaints;
};

void PrintTo(const RepaintCase& c, std::ostream* os) { *os << c.name; }

class ProgressRepaintTest : public ProgressBarTest,
                            public testing::WithParamInterface<RepaintCase> {};

TEST_P(ProgressRepaintTest, RepaintsOnlyWhenTheWidthChanges) {
    const RepaintCase& c = GetParam();
    bar_.lower = c.lower;
    bar_.upper = c.upper;
    bar_.SetPos(c.first);
    counter_->Reset();

    EXPECT_EQ(bar_.SetPos(c.second), c.first);

    EXPECT_EQ(bar_.lastBarWidth(), c.secondWidth);
    EXPECT_EQ(paints(), c.repaints ? 1 : 0);
    ExpectBar(c.secondWidth);
}

// OtherPositionSameWidth: 500 and 501 of 1000 both give 214 columns (214.428 cut), so nothing is
// repainted; OtherWidth: 57 of 100 gives 243.96, cut to 243.
INSTANTIATE_TEST_SUITE_P(
    Positions, ProgressRepaintTest,
    testing::Values(RepaintCase{"SamePosition", 0, 100, 50, 50, 214, false},
                    RepaintCase{"OtherPositionSameWidth", 0, 1000, 500, 501, 214, false},
                    RepaintCase{"OtherWidth", 0, 100, 50, 57, 243, true},
                    RepaintCase{"BackToStart", 0, 100, 50, 0, 0, true}),
    [](const testing::TestParamInfo<RepaintCase>& info) { return std::string(info.param.name); });

// --- What a paint shows -----------------------------------------------------------------------

struct PaintCase {
    const char* name;
    int lower;
    int upper;
    int position;
    int barWidth;  // painted columns of the bar colour
};

void PrintTo(const PaintCase& c, std::ostream* os) { *os << c.name; }

class ProgressPaintTest : public ProgressBarTest, public testing::WithParamInterface<PaintCase> {};

TEST_P(ProgressPaintTest, PaintsTheBarThenTheBackground) {
    const PaintCase& c = GetParam();
    bar_.lower = c.lower;
    bar_.upper = c.upper;
    // FillClient bypasses the control's painting, so any column the next paint leaves out keeps
    // the marker.
    test::FillClient(hwnd(), kMarker);  // whatever is not repainted shows

    bar_.SetPos(c.position);

    // Counts every paint since SetUp created the counter, including for AtLower, whose position is
    // the one the bar starts at.
    EXPECT_EQ(paints(), 1);
    ExpectBar(c.barWidth);
}

// ShiftedRange is 100 into a span of 200, half the width as in Halfway; positions outside the
// range are expected to be held at 0 or 428 columns.
INSTANTIATE_TEST_SUITE_P(Positions, ProgressPaintTest,
                         testing::Values(PaintCase{"Halfway", 0, 100, 50, 214},
                                         PaintCase{"PartialPixelIsCut", 0, 100, 7, 29},
                                         PaintCase{"AtUpper", 0, 100, 100, 428},
                                         PaintCase{"AboveUpper", 0, 100, 150, 428},
                                         PaintCase{"AtLower", 0, 100, 0, 0},
                                         PaintCase{"BelowLower", 0, 100, -30, 0},
                                         PaintCase{"ShiftedRange", 1000, 1200, 1100, 214}),
                         [](const testing::TestParamInfo<PaintCase>& info) {
                             return std::string(info.param.name);
                         });

// --- An empty range ---------------------------------------------------------------------------

struct EmptyRangeCase {
    const char* name;
    int lower;
    int upper;
};

void PrintTo(const EmptyRangeCase& c, std::ostream* os) { *os << c.name; }

class ProgressEmptyRangeTest : public ProgressBarTest,
                               public testing::WithParamInterface<EmptyRangeCase> {};

TEST_P(ProgressEmptyRangeTest, PaintsNothingButEndsThePaint) {
    bar_.lower = GetParam().lower;
    bar_.upper = GetParam().upper;
    test::FillClient(hwnd(), kMarker);

    // The whole client area is invalidated with an erase; UpdateWindow sends the paint at once and
    // PumpMessages handles anything queued afterwards.
    InvalidateRect(hwnd(), nullptr, TRUE);
    UpdateWindow(hwnd());
    PumpMessages();

    EXPECT_EQ(paints(), 1);
    // With an empty range the paint draws nothing, but it must still validate the area, or Windows
    // would keep sending WM_PAINT.
    EXPECT_FALSE(GetUpdateRect(hwnd(), nullptr, FALSE)) << "the paint request is still open";
    const test::ScreenCapture shot = CaptureClient(hwnd());
    ASSERT_FALSE(shot.pixels.empty());
    // Both corners keep the marker, so neither the erase nor the paint drew anything.
    EXPECT_EQ(shot.at(0, 0), kMarker);
    EXPECT_EQ(shot.at(kBarWidth - 1, kBarHeight - 1), kMarker);
}

INSTANTIATE_TEST_SUITE_P(Ranges, ProgressEmptyRangeTest,
                         testing::Values(EmptyRangeCase{"EqualBounds", 50, 50},
                                         EmptyRangeCase{"ReversedBounds", 100, 0}),
                         [](const testing::TestParamInfo<EmptyRangeCase>& info) {
                             return std::string(info.param.name);
                         });

// --- Size changes and no window ---------------------------------------------------------------

TEST_F(ProgressBarTest, SizeChangeForgetsTheWidthSoTheNextPositionRepaints) {
    bar_.SetPos(50);
    ASSERT_EQ(bar_.lastBarWidth(), 214);

    // Only the height changes, yet the remembered width is expected to be forgotten at once.
    ResizeClient(hwnd(), kBarWidth, kBarHeight + 10);  // same width: same bar width
    EXPECT_EQ(bar_.lastBarWidth(), -1);
    // Handles the paints the resize queued, so the reset below leaves only the paint caused by
    // SetPos.
    PumpMessages();
    counter_->Reset();

    // The position is the same 50, but the bar's width is unknown after the resize, so it paints
    // and remembers 214 again.
    EXPECT_EQ(bar_.SetPos(50), 50);
    EXPECT_EQ(paints(), 1);
    EXPECT_EQ(bar_.lastBarWidth(), 214);
}

TEST(ProgressWithoutWindowTest, SetPosIsRefusedBeforeAttaching) {
    CMyProgressCtrl bar;
    // Without a window SetPos returns -1 and leaves the position at its starting value, 0.
    EXPECT_EQ(bar.SetPos(10), -1);
    EXPECT_EQ(bar.position(), 0);
}

TEST(ProgressWithoutWindowTest, SetPosIsRefusedOnceTheWindowIsGone) {
    PictureParent parent(200, 60, true, true);
    CMyProgressCtrl bar;
    ASSERT_TRUE(bar.Attach(parent.AddChild(PROGRESS_CLASSW, L"", 0, {0, 0, 100, 20})));
    bar.SetPos(10);

    // The bar still holds the handle of the destroyed window; SetPos is expected to notice that
    // the window is gone.
    DestroyWindow(bar.Hwnd());

    EXPECT_EQ(bar.SetPos(30), -1);
    // The refused call leaves the position at the 10 that was set before the window went.
    EXPECT_EQ(bar.position(), 10);
}

}  // namespace
}  // namespace svt
