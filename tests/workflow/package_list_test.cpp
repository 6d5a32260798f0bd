#include <gtest/gtest.h>

#include "framework/text.h"
#include "workflow/package_list.h"

namespace svt {
namespace {

TEST(PackageListTest, ReadsHeaderAndEntries) {
    const PackageList list =
        ParsePackageList("SORVANTA,6012\r\n\\Sorvanta.exe,1234,x\r\n\\DATA\\items.txt,99,0\r\n");
    ASSERT_TRUE(list.checkVersion.has_value());
    EXPECT_EQ(*list.checkVersion, 6012u);
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[1].name, "\\DATA\\items.txt");
    EXPECT_EQ(list.entries[1].size, 99u);
}

TEST(PackageListTest, HeaderOnlyListSetsTheCheckVersionAndHasNoEntries) {
    const PackageList list = ParsePackageList("H,6003\n");
    EXPECT_EQ(list.checkVersion, 6003u);
    EXPECT_TRUE(list.entries.empty());
}

TEST(PackageListTest, LastLineIsReadOnceWithOrWithoutALineBreak) {
    EXPECT_EQ(ParsePackageList("H,1\n\\a,1,0\n").entries.size(), 1u);
    EXPECT_EQ(ParsePackageList("H,1\n\\a,1,0").entries.size(), 1u);
}

TEST(PackageListTest, LinesWithTooFewCommasAreSkipped) {
    const PackageList list = ParsePackageList("H,1\n\n\\a,1\n\\b\n\\c,5,0\n");
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0].name, "\\c");
    EXPECT_FALSE(ParsePackageList("no comma\n\\c,5,0\n").checkVersion.has_value());
}

// A size read as far as it goes would turn "x", "" or " 5" into a number and make the check
// empty or repair the file; such lines are skipped and named.
TEST(PackageListTest, SizesThatAreNotDecimalNumbersAreRefused) {
    const PackageList list = ParsePackageList(
        "H,1\n\\a,x,0\n\\b,,0\n\\c, 5,0\n\\d,5x,0\n\\e,-1,0\n\\f,4294967296,0\n"
        "\\g,4294967295,0\n\\h,007,0\n");
    EXPECT_EQ(list.badSizes, (std::vector<std::string>{"\\a", "\\b", "\\c", "\\d", "\\e", "\\f"}));
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0].size, 4294967295u);
    EXPECT_EQ(list.entries[1].size, 7u);
}

TEST(PackageListTest, KoreanNamesAreReadAsCp949) {
    const std::string line = ToCodePage("\\DATA\\지도.dat,10,0", kKoreanCodePage);
    const PackageList list = ParsePackageList("H,1\n" + line + "\n");
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0].name, "\\DATA\\지도.dat");
}

// Refused lines are skipped, named for the run's log; the check goes on with the next one.
TEST(PackageListTest, NamesThatStandForNoFileBelowTheGameFolderAreRefused) {
    const PackageList list = ParsePackageList(
        "H,1\nC:\\x,1,0\n\\..\\x,1,0\n\\a\\..\\..\\x,1,0\n\\\\server\\x,1,0\n"
        "\\a\\...\\x,1,0\n\\CON,5,0\n\\DATA\\nul.txt,5,0\n\\,1,0\n\\ok\\x,1,0\n");
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0].name, "\\ok\\x");
    EXPECT_EQ(list.refused,
              (std::vector<std::string>{"C:\\x", "\\..\\x", "\\a\\..\\..\\x", "\\\\server\\x",
                                        "\\a\\...\\x", "\\CON", "\\DATA\\nul.txt", "\\"}));
}

// The list's names begin with one backslash, which is the list's and not the path's.
TEST(PackageListTest, ListedNamesLoseOneLeadingSeparator) {
    EXPECT_EQ(PathOfListedName("\\Sorvanta.exe").value().wide(), L"Sorvanta.exe");
    EXPECT_EQ(PathOfListedName("\\DATA\\x").value().Utf8(), "DATA\\x");
    EXPECT_EQ(PathOfListedName("/DATA/x").value().wide(), L"DATA\\x");
    EXPECT_EQ(PathOfListedName("DATA/x").value().wide(), L"DATA\\x");
    EXPECT_FALSE(PathOfListedName("").has_value());
    EXPECT_FALSE(PathOfListedName("\\\\server\\x").has_value());
}

}  // namespace
}  // namespace svt
