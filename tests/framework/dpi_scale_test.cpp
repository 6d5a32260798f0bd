// Sizes for 96 DPI at other densities: the rounding of single values, rectangles whose edges
// must keep touching, and font heights of either sign.
#include <gtest/gtest.h>

#include <ostream>

#include "framework/dpi_scale.h"

namespace svt {
namespace {

// One row: a size at 96 DPI, the density to scale it to, and the exact result expected.
struct ValueCase {
    int value;
    UINT dpi;
    int scaled;
};

// gtest prints failing rows with this, e.g. "11 at 144 -> 17".
void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.value << " at " << c.dpi << " -> " << c.scaled;
}

class ScaleValueTest : public testing::TestWithParam<ValueCase> {};

// Expected values are value * dpi / 96 with halves rounded away from zero: 11 * 1.5 = 16.5 gives
// 17 and -16.5 gives -17; 3 * 0.75 = 2.25 gives 2; 27 * 1.25 = 33.75 gives 34.
TEST_P(ScaleValueTest, RoundsToTheNearestHalvesAwayFromZero) {
    const ValueCase& c = GetParam();
    EXPECT_EQ(ScaleForDpi(c.value, c.dpi), c.scaled);
}

INSTANTIATE_TEST_SUITE_P(
    Dpi, ScaleValueTest,
    testing::Values(ValueCase{1024, 96, 1024}, ValueCase{576, 96, 576}, ValueCase{1024, 144, 1536},
                    ValueCase{576, 144, 864}, ValueCase{11, 144, 17}, ValueCase{89, 144, 134},
                    ValueCase{15, 144, 23}, ValueCase{-15, 144, -23}, ValueCase{-11, 144, -17},
                    ValueCase{50, 144, 75}, ValueCase{0, 144, 0}, ValueCase{24, 120, 30},
                    ValueCase{27, 120, 34}, ValueCase{27, 168, 47}, ValueCase{1024, 192, 2048},
                    ValueCase{3, 72, 2}, ValueCase{-3, 72, -2}));

// Each edge is scaled as a coordinate: 156 * 1.5 = 234 for both a.right and b.left, so they still
// meet. The expected width 205 is 234 - 29, not 137 * 1.5 = 205.5 rounded to 206, and the height
// 77 is 794 - 717 (529 * 1.5 = 793.5 rounds to 794).
TEST(ScaleRectTest, NeighboursStillTouchAndEachSideIsOneAndAHalfTimesAt144) {
    // The percent text's place at 96 DPI, and a neighbour on its right.
    const RECT percent{19, 478, 156, 529};
    const RECT right{156, 484, 431, 499};
    const RECT a = ScaleRectForDpi(percent, 144);
    const RECT b = ScaleRectForDpi(right, 144);
    EXPECT_EQ(a.right, b.left);
    EXPECT_EQ(a.left, 29);
    EXPECT_EQ(a.top, 717);
    EXPECT_EQ(a.right - a.left, 205);
    EXPECT_EQ(a.bottom - a.top, 77);
}

// At 96 the factor is 1; EqualRect compares all four edges.
TEST(ScaleRectTest, UnchangedAt96) {
    const RECT place{970, 0, 994, 27};
    const RECT same = ScaleRectForDpi(place, 96);
    EXPECT_TRUE(EqualRect(&same, &place));
}

// 50 and 20 become 75 and 30 at 144. A negative height keeps its sign (-12 to -18), a width of 0
// stays 0, and the weight is left alone.
TEST(ScaleFontTest, HeightAndWidthScaleAndTheFacesOwnWidthStays) {
    LOGFONTW font{};
    font.lfHeight = 50;
    font.lfWidth = 20;
    font.lfWeight = FW_BOLD;
    LOGFONTW scaled = ScaleFontForDpi(font, 144);
    EXPECT_EQ(scaled.lfHeight, 75);
    EXPECT_EQ(scaled.lfWidth, 30);
    EXPECT_EQ(scaled.lfWeight, FW_BOLD);

    font.lfHeight = -12;
    font.lfWidth = 0;
    scaled = ScaleFontForDpi(font, 144);
    EXPECT_EQ(scaled.lfHeight, -18);
    EXPECT_EQ(scaled.lfWidth, 0);
}

}  // namespace
}  // namespace svt
