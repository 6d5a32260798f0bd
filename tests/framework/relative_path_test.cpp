// The one rule for names from outside (archive entries, file list lines, transfer paths).
#include <gtest/gtest.h>

#include "framework/folder_path.h"
#include "framework/relative_path.h"
#include "framework/text.h"

namespace svt {
namespace {

// The root every accepted name must resolve under; the expected full path is this plus a backslash
// plus the case's backslash form.
const std::wstring kRoot = L"C:\\Games\\Sorvanta";

// label names the gtest instance; an empty expected means Parse and ResolveBelow must both refuse
// the name.
struct PathCase {
    const char* label;
    std::string name;
    std::optional<std::wstring> expected;  // the backslash form; nothing = refused
};

// Names longer than 40 characters are cut so the 256-character cases print readably.
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.label << " \"" << (c.name.size() > 40 ? c.name.substr(0, 40) + "..." : c.name) << '"';
}

class RelativePathTest : public ::testing::TestWithParam<PathCase> {};

// Checks the wide and the UTF-8 forms together: Utf8 must equal Narrow of the expected wide form,
// which the non-ASCII case exercises.
TEST_P(RelativePathTest, ParsesToTheBackslashFormOrRefuses) {
    const auto parsed = RelativePath::Parse(GetParam().name);
    if (!GetParam().expected) {
        // On a wrong accept, prints what was parsed.
        EXPECT_FALSE(parsed.has_value()) << (parsed ? parsed->Utf8() : "");
        return;
    }
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->wide(), *GetParam().expected);
    EXPECT_EQ(parsed->Utf8(), Narrow(*GetParam().expected));
}

// Whatever is accepted lands strictly below the root, at the place its backslash form names.
TEST_P(RelativePathTest, AcceptedNamesLandBelowTheRoot) {
    // ResolveBelow takes the raw name, so it must refuse exactly the names Parse refuses and place
    // the others below kRoot.
    const auto resolved = ResolveBelow(kRoot, GetParam().name);
    if (!GetParam().expected) {
        EXPECT_FALSE(resolved.has_value()) << Narrow(resolved.value_or(L""));
        return;
    }
    ASSERT_TRUE(resolved.has_value());
    // E.g. "DATA/map/a.bin" resolves to "C:\Games\Sorvanta\DATA\map\a.bin".
    EXPECT_EQ(*resolved, kRoot + L"\\" + *GetParam().expected);
}

// A single component of 256 characters, used alone and as a folder in the too-long cases.
const std::string kLongName(256, 'n');

// Either slash separates; "." and empty components vanish; any ".." component is refused, even one
// that stays inside, while dots inside a name are kept. Drives, UNC and device prefixes, streams,
// wildcards and control bytes are refused. Device names are refused in any case, with any
// extension, trailing blank or as a folder, and COM/LPT with a superscript 1 to 3. COM10, CONFIG,
// my.con and a superscript 4 pass.
INSTANTIATE_TEST_SUITE_P(
    Names, RelativePathTest,
    ::testing::Values(
        PathCase{"Plain", "Sorvanta.exe", L"Sorvanta.exe"},
        PathCase{"Archive", "SORVANTA01002.zip", L"SORVANTA01002.zip"},
        PathCase{"Nested", "DATA/map/a.bin", L"DATA\\map\\a.bin"},
        PathCase{"Backslashes", "DATA\\map\\a.bin", L"DATA\\map\\a.bin"},
        PathCase{"MixedSeparators", "a\\b/c\\f.dat", L"a\\b\\c\\f.dat"},
        PathCase{"DotAndDoubleSlash", "./DATA//a.bin", L"DATA\\a.bin"},
        PathCase{"DotsInsideName", "a..b/..c", L"a..b\\..c"},
        PathCase{"DotsInsideFolderName", "DATA\\a.b\\c..d", L"DATA\\a.b\\c..d"},
        PathCase{"Korean", "데이터/파일.txt", L"\uB370\uC774\uD130\\\uD30C\uC77C.txt"},
        PathCase{"Empty", "", std::nullopt}, PathCase{"OnlySlash", "/", std::nullopt},
        PathCase{"OnlyBackslash", "\\", std::nullopt}, PathCase{"OnlyDot", ".", std::nullopt},
        PathCase{"Parent", "../x", std::nullopt},
        PathCase{"ParentBackslash", "..\\f.dat", std::nullopt},
        PathCase{"ParentAfterFolder", "a/../../x", std::nullopt},
        PathCase{"ParentBackslashes", "a\\..\\..\\x", std::nullopt},
        // Even a ".." that would stay inside is refused: nothing of ours needs one.
        PathCase{"ParentStayingInside", "a/../x", std::nullopt},
        PathCase{"ParentStayingInsideBackslashes", "a\\..\\b", std::nullopt},
        PathCase{"TrailingParent", "a/..", std::nullopt},
        PathCase{"DotsAndBlanks", "a/. ./x", std::nullopt},
        PathCase{"ThreeDots", ".../x", std::nullopt},
        PathCase{"ThreeDotsAsFolder", "a\\...\\x", std::nullopt},
        // Absolute: a file list line's one leading backslash is the list's own, dropped before.
        PathCase{"LeadingBackslash", "\\x", std::nullopt},
        PathCase{"LeadingBackslashFolders", "\\data\\f.dat", std::nullopt},
        PathCase{"LeadingSlash", "/x", std::nullopt},
        PathCase{"DriveAbsolute", "C:\\x", std::nullopt},
        PathCase{"DriveRelative", "C:x", std::nullopt},
        PathCase{"OtherDriveRelative", "D:x", std::nullopt},
        PathCase{"UncPath", "\\\\server\\share\\x", std::nullopt},
        PathCase{"DevicePath", "\\\\?\\C:\\x", std::nullopt},
        PathCase{"PipePath", "//./pipe/f", std::nullopt},
        PathCase{"AlternateStream", "a.txt:hidden", std::nullopt},
        PathCase{"Wildcard", "a*.txt", std::nullopt},
        PathCase{"ControlCharacter", std::string("a\x01.txt"), std::nullopt},
        PathCase{"EmbeddedZero", std::string("a\0/../../x", 10), std::nullopt},
        // Devices are no files: writing to one hangs or goes nowhere.
        PathCase{"Device", "CON", std::nullopt}, PathCase{"DeviceLowerCase", "nul", std::nullopt},
        PathCase{"DeviceWithExtension", "DATA/aux.txt", std::nullopt},
        PathCase{"DeviceWithTwoExtensions", "Prn.tar.gz", std::nullopt},
        PathCase{"DeviceWithTrailingBlank", "NUL .txt", std::nullopt},
        PathCase{"DeviceWithTrailingBlankNoExtension", "con ", std::nullopt},
        PathCase{"SerialPort", "com1", std::nullopt},
        PathCase{"SerialPortZero", "COM0", std::nullopt},
        PathCase{"PrinterPort", "LPT9.log", std::nullopt},
        PathCase{"SuperscriptPort", "COM\u00B9", std::nullopt},
        PathCase{"SuperscriptPrinterPort", "lpt\u00B3.txt", std::nullopt},
        PathCase{"ConsoleInput", "conin$", std::nullopt},
        PathCase{"ConsoleOutput", "CONOUT$.log", std::nullopt},
        PathCase{"DeviceAsFolder", "con/x.txt", std::nullopt},
        PathCase{"DeviceDeepAsFolder", "DATA/Lpt1/x.txt", std::nullopt},
        PathCase{"DeviceLikeButLonger", "CONFIG.txt", L"CONFIG.txt"},
        PathCase{"DeviceLikeNumberTen", "COM10", L"COM10"},
        PathCase{"DeviceNameInsideName", "my.con", L"my.con"},
        PathCase{"DeviceSuperscriptFour", "COM\u2074", L"COM\u2074"},
        // A name that ends in a separator or a "." stands for a folder, not a file.
        PathCase{"TrailingBackslash", "DATA\\", std::nullopt},
        PathCase{"TrailingSlashes", "a/b/", std::nullopt},
        PathCase{"TrailingDotComponent", "DATA/.", std::nullopt},
        PathCase{"TrailingSlashAfterFile", "DATA/a.bin/", std::nullopt},
        PathCase{"NameTooLong", kLongName, std::nullopt},
        PathCase{"FolderNameTooLong", kLongName + "/x", std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

// Names from the folder's root, as the file list and the transfers give them.
TEST(RelativePathTest, RootedNamesLoseOneLeadingSeparator) {
    // ParseRooted drops exactly one leading separator of either kind, and a name without one is
    // taken as it is.
    EXPECT_EQ(RelativePath::ParseRooted("\\data\\f.dat").value().wide(), L"data\\f.dat");
    EXPECT_EQ(RelativePath::ParseRooted("/data/f.dat").value().wide(), L"data\\f.dat");
    EXPECT_EQ(RelativePath::ParseRooted("data/f.dat").value().wide(), L"data\\f.dat");
    // After the one separator is dropped, these still fail Parse: "\\server\x" still starts with a
    // backslash, "\CON" is a device, "\C:x" names a drive.
    for (const char* refused :
         {"", "\\", "\\\\server\\x", "//./pipe/f", "\\CON", "\\..\\x", "\\C:x"})
        EXPECT_FALSE(RelativePath::ParseRooted(refused).has_value()) << refused;
}

// Windows programs cannot open paths of MAX_PATH characters or more, and a folder also needs
// room for the stage file written beside its files.
TEST(RelativePathLengthTest, RefusesPathsTooLongToOpen) {
    const std::wstring root = L"C:\\Games";
    // "C:\Games" is 8 characters, so 8 + 1 separator + kMaxPathLength - 9 gives a full path of
    // exactly kMaxPathLength; one more character must be refused.
    const std::string longest(kMaxPathLength - root.size() - 1, 'x');
    ASSERT_TRUE(ResolveBelow(root, longest).has_value());
    EXPECT_EQ(ResolveBelow(root, longest)->size(), kMaxPathLength);
    EXPECT_FALSE(ResolveBelow(root, longest + "x").has_value());

    std::string nested;
    // 2499 "a/" pairs plus "x.txt" make 5003 characters, which Parse refuses with no root
    // involved.
    for (int i = 0; i < 2499; ++i) nested += "a/";
    EXPECT_FALSE(RelativePath::Parse(nested + "x.txt").has_value());

    // Root, separator and this folder take kMaxPathLength - 3 characters, and "/xy" brings the
    // file to exactly kMaxPathLength, the length accepted above. Parse accepts it, yet
    // ResolveBelow must refuse, so the limit also keeps room for the stage file beside the
    // folder's files.
    const std::string deepFolder(kMaxPathLength - root.size() - 4, 'f');
    ASSERT_TRUE(RelativePath::Parse(deepFolder + "/xy").has_value());
    EXPECT_FALSE(ResolveBelow(root, deepFolder + "/xy").has_value());
}

// A root folder of its own: the longest path fits below "C:" alone.
TEST(RelativePathLengthTest, TheShortestRootTakesTheLongestPath) {
    // 128 + 1 + (kMaxPathLength - 132) = kMaxPathLength - 3 characters; below "C:" the full path,
    // "C:\" plus the name, is exactly kMaxPathLength. Parse alone refuses one character more, so
    // its own limit is set by this shortest root.
    const std::string longest =
        std::string(128, 'x') + "\\" + std::string(kMaxPathLength - 132, 'y');
    ASSERT_TRUE(RelativePath::Parse(longest).has_value());
    EXPECT_EQ(ResolveBelow(L"C:", longest), L"C:\\" + Widen(longest));
    EXPECT_FALSE(RelativePath::Parse(longest + "x").has_value());
}

// Compared without case, and the root must be followed by a separator: "Sorvanta2" shares the
// prefix but has none. The root itself, with or without a trailing backslash, is not inside it,
// and an empty root holds nothing.
TEST(IsInsideFolderTest, ComparesWithoutCaseAndNeedsASeparator) {
    EXPECT_TRUE(IsInsideFolder(kRoot, L"c:\\games\\SORVANTA\\x"));
    EXPECT_FALSE(IsInsideFolder(kRoot, L"C:\\Games\\Sorvanta2\\x"));
    EXPECT_FALSE(IsInsideFolder(kRoot, kRoot));
    EXPECT_FALSE(IsInsideFolder(kRoot, kRoot + L"\\"));
    EXPECT_TRUE(IsInsideFolder(L"C:", L"C:\\x"));
    EXPECT_FALSE(IsInsideFolder(L"", L"C:\\x"));
}

// ".." is resolved and trailing separators dropped, so "C:\" becomes "C:", the form the root takes
// in the tests above.
TEST(FullFolderPathTest, DropsTrailingSeparators) {
    EXPECT_EQ(FullFolderPath(L"C:\\Games\\Sorvanta\\"), kRoot);
    EXPECT_EQ(FullFolderPath(L"C:\\Games\\x\\..\\Sorvanta"), kRoot);
    EXPECT_EQ(FullFolderPath(L"C:\\"), L"C:");
}

}  // namespace
}  // namespace svt
