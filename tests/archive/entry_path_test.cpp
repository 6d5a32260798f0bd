/*
 * These tests check how ResolveEntryPath turns an archive entry name into a full path below a root
 * folder, or refuses it with an empty optional. A table of named cases sets out the rules: either
 * slash separates components, "." and empty components drop out, and the result is joined to the
 * root with backslashes. Any "..", absolute or drive form, stream, wildcard, control character,
 * device name or folder-like ending is refused. Separate tests cover the length limit,
 * IsInsideFolder's prefix rule and FullFolderPath's normalising.
 */
#include <gtest/gtest.h>

#include "archive/entry_path.h"
#include "framework/text.h"

namespace svt {
namespace {

// Root shared by the table cases; their expected paths are written relative to it and joined with
// one backslash in the test body.
const std::wstring kRoot = L"C:\\Games\\Sorvanta";

struct PathCase {
    const char* label;
    // A std::string, so that a case can carry an embedded zero by giving the length explicitly.
    std::string entryName;
    std::optional<std::wstring> expected;  // below kRoot; nothing = refused
};

// Lets gtest show a failing case by its label and entry name instead of raw struct bytes.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.label << " \"" << c.entryName << '"'; }

class ResolveEntryPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(ResolveEntryPathTest, ResolvesBelowTheRootOrRefuses) {
    const auto resolved = ResolveEntryPath(kRoot, GetParam().entryName);
    if (!GetParam().expected) {
        // value_or only supplies text for the failure message, so a wrongly accepted name shows
        // the path it resolved to.
        EXPECT_FALSE(resolved.has_value()) << Narrow(resolved.value_or(L""));
    } else {
        // ASSERT rather than EXPECT, so an unexpected refusal ends the case before the optional is
        // dereferenced.
        ASSERT_TRUE(resolved.has_value());
        EXPECT_EQ(*resolved, kRoot + L"\\" + *GetParam().expected);
    }
}

// The name generator at the end uses each label as the test name, so labels must be unique and
// valid as identifiers.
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
        PathCase{"EmbeddedZero", std::string("a\0/../../x", 10), std::nullopt},
        // Devices are no files: writing to one hangs or goes nowhere.
        PathCase{"Device", "CON", std::nullopt}, PathCase{"DeviceLowerCase", "nul", std::nullopt},
        PathCase{"DeviceWithExtension", "DATA/aux.txt", std::nullopt},
        PathCase{"DeviceWithTwoExtensions", "Prn.tar.gz", std::nullopt},
        PathCase{"DeviceWithTrailingBlank", "NUL .txt", std::nullopt},
        PathCase{"SerialPort", "com1", std::nullopt},
        PathCase{"PrinterPort", "LPT9.log", std::nullopt},
        PathCase{"SuperscriptPort", "COM\u00B9", std::nullopt},
        PathCase{"ConsoleInput", "conin$", std::nullopt},
        PathCase{"DeviceAsFolder", "con/x.txt", std::nullopt},
        PathCase{"DeviceDeepAsFolder", "DATA/Lpt1/x.txt", std::nullopt},
        PathCase{"DeviceLikeButLonger", "CONFIG.txt", L"CONFIG.txt"},
        PathCase{"DeviceLikeNumberTen", "COM10", L"COM10"},
        PathCase{"DeviceNameInsideName", "my.con", L"my.con"},
        // A name that ends in a separator or a "." stands for a folder, not a file.
        PathCase{"TrailingBackslash", "DATA\\", std::nullopt},
        PathCase{"TrailingDotComponent", "DATA/.", std::nullopt},
        PathCase{"TrailingSlashAfterFile", "DATA/a.bin/", std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

// Windows programs cannot open paths of MAX_PATH characters or more, and a folder also needs
// room for the stage file written beside its entries.
TEST(ResolveEntryPathTest, RefusesPathsTooLongToOpen) {
    const std::wstring root = L"C:\\Games";
    // Worked numbers: root is 8 characters, so the name gets kMaxEntryPathLength - 9 characters
    // and the backslash between them brings the full path to exactly kMaxEntryPathLength, which is
    // still accepted.
    const std::string longest(kMaxEntryPathLength - root.size() - 1, 'x');
    ASSERT_TRUE(ResolveEntryPath(root, longest).has_value());
    EXPECT_EQ(ResolveEntryPath(root, longest)->size(), kMaxEntryPathLength);
    EXPECT_FALSE(ResolveEntryPath(root, longest + "x").has_value());

    std::string nested;
    // 2499 short "a/" folders make a name of 4998 characters; each component is fine, but the
    // joined path is far over the limit.
    for (int i = 0; i < 2499; ++i) nested += "a/";
    EXPECT_FALSE(ResolveEntryPath(root, nested + "x.txt").has_value());

    // Root 8, backslash 1, folder kMaxEntryPathLength - 12, backslash 1 and "xy" 2 add up to
    // exactly kMaxEntryPathLength. That is the length accepted above, yet it is refused here
    // because the file sits in a subfolder that also needs room for a stage file.
    const std::string deepFolder(kMaxEntryPathLength - root.size() - 4, 'f');
    EXPECT_FALSE(ResolveEntryPath(root, deepFolder + "/xy").has_value());
}

TEST(IsInsideFolderTest, ComparesWithoutCaseAndNeedsASeparator) {
    // The prefix compares without case but must be followed by a separator: "Sorvanta2" is not
    // inside, and neither is the root itself, with or without a trailing backslash.
    EXPECT_TRUE(IsInsideFolder(kRoot, L"c:\\games\\SORVANTA\\x"));
    EXPECT_FALSE(IsInsideFolder(kRoot, L"C:\\Games\\Sorvanta2\\x"));
    EXPECT_FALSE(IsInsideFolder(kRoot, kRoot));
    EXPECT_FALSE(IsInsideFolder(kRoot, kRoot + L"\\"));
    // A bare drive root such as "C:" still counts as a prefix, matching what FullFolderPath
    // returns for "C:\\".
    EXPECT_TRUE(IsInsideFolder(L"C:", L"C:\\x"));
}

TEST(FullFolderPathTest, DropsTrailingSeparators) {
    // ".." components are resolved and every trailing separator is dropped, even from a drive
    // root, leaving "C:".
    EXPECT_EQ(FullFolderPath(L"C:\\Games\\Sorvanta\\"), kRoot);
    EXPECT_EQ(FullFolderPath(L"C:\\Games\\x\\..\\Sorvanta"), kRoot);
    EXPECT_EQ(FullFolderPath(L"C:\\"), L"C:");
}

}  // namespace
}  // namespace svt
