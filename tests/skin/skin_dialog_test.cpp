// The skinned dialog's geometry: caption-button rectangles and the rounded window shape.
#include <gtest/gtest.h>

#include <ostream>

#include "framework/gdi.h"
#include "skin/skin_dialog.h"

namespace svt {
namespace {

// RECT has no equality operator, so EqualRect compares all four edges and its BOOL is turned into
// a bool for EXPECT_TRUE.
bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

// A worked layout for a 400 x 300 window at (100, 100) with 27 x 20 bitmaps: the exit button's
// right edge is 10 pixels in from 500 (490), its top 4 pixels below 100 (104), so it spans 463-490
// by 104-124. Each further button sits exactly one bitmap width to its left with no gap (436-463,
// then 409-436).
TEST(CaptionButtonsTest, PlacedFromTheRightEdgeByTheExitBitmapsSize) {
    const CaptionButtonRects r = CaptionButtonsOf({100, 100, 500, 400}, 27, 20);
    EXPECT_TRUE(Same(r.exit, {463, 104, 490, 124}));
    EXPECT_TRUE(Same(r.maxRestore, {436, 104, 463, 124}));
    EXPECT_TRUE(Same(r.minimize, {409, 104, 436, 124}));
}

// Zero bitmap sizes give zero-width, zero-height rectangles, which IsRectEmpty reports as empty.
TEST(CaptionButtonsTest, WithoutSkinTheyAreEmptyAndNeverHit) {
    const CaptionButtonRects r = CaptionButtonsOf({100, 100, 500, 400}, 0, 0);
    for (const RECT& rc : {r.exit, r.maxRestore, r.minimize}) EXPECT_TRUE(IsRectEmpty(&rc));
}

// Nine probe points per window state: five that must lie inside the region and four that must lie
// outside it.
struct RegionCase {
    const char* name;
    bool maximized;
    POINT inside[5];
    POINT outside[4];
};

// Names the case in failure output by its label rather than dumping the struct's bytes.
void PrintTo(const RegionCase& c, std::ostream* os) { *os << c.name; }

class FrameRegionTest : public testing::TestWithParam<RegionCase> {};

TEST_P(FrameRegionTest, TopCornersAreRoundBottomOnesSquare) {
    // RegionHandle owns the region returned for a 400 x 300 window and releases it when the test
    // ends.
    RegionHandle region(CreateFrameRegion(400, 300, GetParam().maximized));
    for (POINT p : GetParam().inside)
        EXPECT_TRUE(PtInRegion(region.get(), p.x, p.y)) << p.x << "," << p.y;
    for (POINT p : GetParam().outside)
        EXPECT_FALSE(PtInRegion(region.get(), p.x, p.y)) << p.x << "," << p.y;
}

// The lambda turns each case's label into the test-name suffix, so results read as
// States/FrameRegionTest.TopCornersAreRoundBottomOnesSquare/Normal and /Maximized.
INSTANTIATE_TEST_SUITE_P(States, FrameRegionTest,
                         testing::Values(
                             // Normal: (0, 0)-(401, 301); the top corners' outer pixels are cut.
                             RegionCase{"Normal",
                                        false,
                                        {{7, 0}, {0, 300}, {400, 300}, {392, 1}, {200, 150}},
                                        {{0, 0}, {400, 0}, {1, 1}, {401, 150}}},
                             // Maximised: (4, 4)-(397, 297); the top-left cut is the 3 x 3
                             // square at (4, 4), so (8, 4) stays.
                             RegionCase{"Maximized",
                                        true,
                                        {{11, 4}, {8, 4}, {4, 296}, {396, 296}, {200, 150}},
                                        {{4, 4}, {396, 4}, {3, 150}, {397, 150}}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace svt
