#include <gtest/gtest.h>

#include "archive/entry_path.h"
#include "framework/text.h"

namespace svt {
namespace {

const std::wstring kRoot = L"C:\\Games\\Sorvanta";

struct PathCase {
    const char* label;
    std::string entryName;
    std::optional<std::wstring> expected;  // below kRoot; nothing = refused
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.label << " \"" << c.entryName << '"'; }

class ResolveEntryPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(ResolveEntryPathTest, ResolvesBelowTheRootOrRefuses) {
    const auto resolved = ResolveEntryPath(kRoot, GetParam().entryName);
    if (!GetParam().expected) {
        EXPECT_FALSE(resolved.has_value()) << Narrow(resolved.value_or(L""));
    } else {
        ASSERT_TRUE(resolved.has_value());
        EXPECT_EQ(*resolved, kRoot + L"\\" + *GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, ResolveEntryPathTest,
    ::testing::Values(
        PathCase{"Plain", "Sorvanta.exe", L"Sorvanta.exe"},
        PathCase{"Nested", "DATA/map/a.bin", L"DATA\\map\\a.bin"},
        PathCase{"Backslashes", "DATA\\map\\a.bin", L"DATA\\map\\a.bin"},
        PathCase{"DotAndDoubleSlash", "./DATA//a.bin", L"DATA\\a.bin"},
        PathCase{"DotsInsideName", "a..b/..c", L"a..b\\..c"},
        PathCase{"Korean", "데이터/파일.txt", L"\uB370\uC774\uD130\\\uD30C\uC77C.txt"},
        PathCase{"Empty", "", std::nullopt}, PathCase{"OnlySlash", "/", std::nullopt},
        PathCase{"OnlyDot", ".", std::nullopt}, PathCase{"Parent", "../x", std::nullopt},
        PathCase{"ParentAfterFolder", "a/../../x", std::nullopt},
        PathCase{"ParentBackslashes", "a\\..\\..\\x", std::nullopt},
        // Even a ".." that would stay inside is refused: no archive of ours needs one.
        PathCase{"ParentStayingInside", "a/../x", std::nullopt},
        PathCase{"TrailingParent", "a/..", std::nullopt},
        PathCase{"DotsAndBlanks", "a/. ./x", std::nullopt},
        PathCase{"ThreeDots", ".../x", std::nullopt},
        PathCase{"LeadingBackslash", "\\x", std::nullopt},
        PathCase{"LeadingSlash", "/x", std::nullopt},
        PathCase{"DriveAbsolute", "C:\\x", std::nullopt},
        PathCase{"DriveRelative", "C:x", std::nullopt},
        PathCase{"UncPath", "\\\\server\\share\\x", std::nullopt},
        PathCase{"DevicePath", "\\\\?\\C:\\x", std::nullopt},
        PathCase{"AlternateStream", "a.txt:hidden", std::nullopt},
        PathCase{"Wildcard", "a*.txt", std::nullopt},
        PathCase{"ControlCharacter", std::string("a\x01.txt"), std::nullopt},
        PathCase{"EmbeddedZero", std::string("a\0/../../x", 10), std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(IsInsideFolderTest, ComparesWithoutCaseAndNeedsASeparator) {
    EXPECT_TRUE(IsInsideFolder(kRoot, L"c:\\games\\SORVANTA\\x"));
    EXPECT_FALSE(IsInsideFolder(kRoot, L"C:\\Games\\Sorvanta2\\x"));
    EXPECT_FALSE(IsInsideFolder(kRoot, kRoot));
    EXPECT_FALSE(IsInsideFolder(kRoot, kRoot + L"\\"));
    EXPECT_TRUE(IsInsideFolder(L"C:", L"C:\\x"));
}

TEST(FullFolderPathTest, DropsTrailingSeparators) {
    EXPECT_EQ(FullFolderPath(L"C:\\Games\\Sorvanta\\"), kRoot);
    EXPECT_EQ(FullFolderPath(L"C:\\Games\\x\\..\\Sorvanta"), kRoot);
    EXPECT_EQ(FullFolderPath(L"C:\\"), L"C:");
}

}  // namespace
}  // namespace svt
