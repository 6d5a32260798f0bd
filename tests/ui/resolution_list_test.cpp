// The resolutions the settings dialog offers, from the display's modes.
#include <gtest/gtest.h>

#include <ostream>

#include "ui/resolution_list.h"

namespace svt {
namespace {

// Raw display modes in any order, possibly repeated.
struct ListCase {
    const char* name;
    std::vector<DisplayMode> modes;
    // The current screen size; modes larger than it are dropped.
    DisplayMode screen;
    // Expected labels in order; empty when no mode qualifies.
    std::vector<std::wstring> lines;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class ResolutionListTest : public testing::TestWithParam<ListCase> {};

// OfferedResolutions filters, removes repeats and orders the modes, then ResolutionLabel formats
// each one, adding "(16:9)" to the 16:9 sizes.
TEST_P(ResolutionListTest, OffersTheGamesSizesInOrder) {
    std::vector<std::wstring> lines;
    for (const Resolution& r : OfferedResolutions(GetParam().modes, GetParam().screen))
        lines.push_back(ResolutionLabel(r));
    EXPECT_EQ(lines, GetParam().lines);
}

// The cases show the filters one at a time. Repeats appear once, 1600 x 1200 is dropped on a 1400
// x 1050 screen, and output ascends even when the input does not.
INSTANTIATE_TEST_SUITE_P(
    Modes, ResolutionListTest,
    testing::Values(
        // 1280 x 720 is too low; 1280 x 1024 and 1366 x 768 have other ratios.
        ListCase{"FullHdDesktop",
                 {{1920, 1080},
                  {1024, 768},
                  {1280, 720},
                  {1280, 960},
                  {1280, 1024},
                  {1366, 768},
                  {1600, 900}},
                 {1920, 1080},
                 {L"1024 x 768", L"1280 x 960", L"1600 x 900 (16:9)", L"1920 x 1080 (16:9)"}},
        ListCase{"RepeatedModesOnce",
                 {{1024, 768}, {1024, 768}, {1600, 1200}, {1024, 768}},
                 {1600, 1200},
                 {L"1024 x 768", L"1600 x 1200"}},
        ListCase{"LargerThanTheScreen", {{1600, 1200}, {1280, 960}}, {1400, 1050}, {L"1280 x 960"}},
        ListCase{"SmallDesktop", {{800, 600}, {1024, 600}}, {1024, 600}, {}},
        ListCase{"OtherRatiosOnly", {{1280, 1024}, {1440, 900}}, {1440, 1024}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ResolutionIndex returns the position of an exact width and height match.
TEST(ResolutionIndexTest, StoredSizeOrTheFirstLine) {
    const std::vector<Resolution> list = {
        {1024, 768, false}, {1280, 960, false}, {1920, 1080, true}};
    EXPECT_EQ(ResolutionIndex(list, 1280, 960), 1);
    EXPECT_EQ(ResolutionIndex(list, 1920, 1080), 2);
    // A size not in the list, such as 1800 x 1000, falls back to index 0, the first line.
    EXPECT_EQ(ResolutionIndex(list, 1800, 1000), 0);
}

}  // namespace
}  // namespace svt
