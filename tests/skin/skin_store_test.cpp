// The skin store: its file table, the executable's folder, and loading from real folders --
// none, one file, the build's generated skin, a Korean-named folder -- and from an embedded
// picture.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "framework/text.h"
#include "skin/global.h"
#include "skin/module_directory.h"
#include "skin/skin_paths.h"
#include "tests/support/test_support.h"

namespace svt {
namespace {

using namespace std::chrono_literals;

// --- The tables ---------------------------------------------------------------------------

struct PathCase {
    // An entry index and the relative path its table should give; an empty path marks an index
    // outside the table.
    int index;
    const char* path;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.index; }

// Parameterised test names may only hold letters, digits and underscores, so -1 becomes "Minus1"
// and 37 becomes "Index37".
std::string CaseName(int index) {
    return index < 0 ? "Minus" + std::to_string(-index) : "Index" + std::to_string(index);
}

class SkinBitmapPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(SkinBitmapPathTest, NamesTheFileOfTheEntry) {
    EXPECT_EQ(SkinBitmapPath(GetParam().index), GetParam().path);
}

// The cases sample the first and last entry of each group, with 0 and 36 being the table's ends.
// The Renewal_Skin entries 25-28 are PNG files, while the others are BMP files, some with Korean
// names. Indexes -1 and 37, one past each end, must both give an empty path.
INSTANTIATE_TEST_SUITE_P(
    Table, SkinBitmapPathTest,
    testing::Values(PathCase{0, "skin\\caption_left.bmp"}, PathCase{1, "skin\\caption_center.bmp"},
                    PathCase{6, "skin\\frame_rightbottom.bmp"},
                    PathCase{7, "skin\\frame_right.bmp"}, PathCase{11, "skin\\box_exit.bmp"},
                    PathCase{15, "skin\\box_exit_on.bmp"}, PathCase{20, "skin\\btn_base.bmp"},
                    PathCase{21, "skin\\시작_1.bmp"}, PathCase{24, "skin\\시작_4.bmp"},
                    PathCase{25, "Renewal_Skin\\bt_close_1.png"},
                    PathCase{28, "Renewal_Skin\\bt_close_4.png"},
                    PathCase{29, "skin\\파일검사_1.bmp"}, PathCase{36, "skin\\close_4.bmp"},
                    PathCase{-1, ""}, PathCase{37, ""}),
    [](const testing::TestParamInfo<PathCase>& info) { return CaseName(info.param.index); });

class SkinIconPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(SkinIconPathTest, NamesTheFileOfTheIcon) {
    EXPECT_EQ(SkinIconPath(GetParam().index), GetParam().path);
}

// The icon table has four entries, 0 to 3, so -1 and 4 are the out-of-range neighbours and expect
// an empty path.
INSTANTIATE_TEST_SUITE_P(
    Table, SkinIconPathTest,
    testing::Values(PathCase{0, "skin\\skin.ico"}, PathCase{1, "skin\\skin_inactive.ico"},
                    PathCase{2, "skin\\ok.ico"}, PathCase{3, "skin\\close.ico"}, PathCase{-1, ""},
                    PathCase{4, ""}),
    [](const testing::TestParamInfo<PathCase>& info) { return CaseName(info.param.index); });

struct DirectoryCase {
    const char* name;
    const wchar_t* path;
    const wchar_t* directory;
};

void PrintTo(const DirectoryCase& c, std::ostream* os) { *os << c.name; }

class DirectoryOfPathTest : public testing::TestWithParam<DirectoryCase> {};

// Everything from the last backslash on is dropped, and the backslash itself goes with it.
TEST_P(DirectoryOfPathTest, CutsBeforeTheLastBackslash) {
    EXPECT_EQ(DirectoryOfPath(GetParam().path), GetParam().directory);
}

// "C:\patcher.exe" gives "C:" with no trailing backslash. A path without any backslash comes back
// unchanged. The very long path loses only "\p.exe", which shows the result is not cut to a fixed
// length.
INSTANTIATE_TEST_SUITE_P(
    Paths, DirectoryOfPathTest,
    testing::Values(
        DirectoryCase{"Plain", L"C:\\Games\\Sorvanta\\patcher.exe", L"C:\\Games\\Sorvanta"},
        DirectoryCase{"KoreanFolder", L"C:\\게임\\소르반타\\patcher.exe", L"C:\\게임\\소르반타"},
        DirectoryCase{"KoreanFileName", L"D:\\표시\\패처.exe", L"D:\\표시"},
        DirectoryCase{"DriveRoot", L"C:\\patcher.exe", L"C:"},
        DirectoryCase{"NoBackslash", L"patcher.exe", L"patcher.exe"},
        DirectoryCase{
            "LongerThanMaxPath",
            L"C:\\aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
            L"\\bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
            L"\\ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc"
            L"\\ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd\\p.exe",
            L"C:\\aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
            L"\\bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
            L"\\ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc"
            L"\\ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd"}),
    [](const testing::TestParamInfo<DirectoryCase>& info) { return std::string(info.param.name); });

// --- Loading ------------------------------------------------------------------------------

class SkinStoreTest : public testing::Test {
  protected:
    // The temp folder is a wide path, but UseSkinFolder takes a narrow string.
    std::string Folder() const { return Narrow(folder_.path()); }

    // Most tests pass no module. Only the embedded-picture test hands in this executable's module,
    // and it calls UseSkinFolder directly.
    void Load(const std::string& directory, HMODULE resources = nullptr) {
        store_.UseSkinFolder(directory, resources);
    }

    // An entry counts as empty only if it has no handle and every BITMAP header field is zero. A
    // failed load must therefore leave the entry fully zeroed, not with a partial header.
    static bool IsEmpty(const SkinBitmap& entry) {
        const BITMAP& h = entry.header;
        return !entry.get() && h.bmType == 0 && h.bmWidth == 0 && h.bmHeight == 0 &&
               h.bmWidthBytes == 0 && h.bmPlanes == 0 && h.bmBitsPixel == 0 && !h.bmBits;
    }

    // Handles that loaded, asking for every icon at every size.
    int LoadedIcons() const {
        // Each call to Icon may load that handle, so counting here also raises LoadedIconCount.
        // The most this can return is kSkinIconCount * 3.
        int loaded = 0;
        for (int icon = 0; icon < kSkinIconCount; ++icon)
            for (int size : {kSkinIcon16, kSkinIcon24, kSkinIcon32})
                loaded += store_.Icon(icon, static_cast<SkinIconSize>(size)) != nullptr;
        return loaded;
    }

    void ExpectEveryBitmapEmpty() const {
        // Asking for each entry makes the store try to load it, so this checks the outcome of
        // every load attempt, not only entries already loaded.
        for (int i = 0; i < kSkinBitmapCount; ++i) EXPECT_TRUE(IsEmpty(store_.Bitmap(i))) << i;
    }

    test::TempDir folder_;
    CGlobal store_;
};

// COLORREF is laid out as 0x00BBGGRR, so 0x00FFFF00 has full blue and green with no red.
// 0x00B2B2B2 is a grey of 178 in each channel. These colours stay zero until SetSkinColours runs,
// while the layered-window function pointer is already found at construction.
TEST_F(SkinStoreTest, StartsWithNothingLoadedColoursZeroAndTheLayeredOperationFound) {
    EXPECT_EQ(store_.LoadedBitmapCount(), 0);
    EXPECT_EQ(store_.LoadedIconCount(), 0);
    EXPECT_EQ(store_.keyColour, 0u);
    EXPECT_EQ(store_.activeCaptionTextColour, 0u);
    EXPECT_EQ(store_.inactiveCaptionTextColour, 0u);
    EXPECT_NE(store_.setLayeredWindowAttributes, nullptr);
    store_.SetSkinColours();
    EXPECT_EQ(store_.keyColour, 0x00FFFF00u);
    EXPECT_EQ(store_.activeCaptionTextColour, 0x00000000u);
    EXPECT_EQ(store_.inactiveCaptionTextColour, 0x00B2B2B2u);
}

TEST_F(SkinStoreTest, FolderWithoutSkinLeavesEveryEntryEmpty) {
    Load(Folder());
    ExpectEveryBitmapEmpty();
    EXPECT_EQ(LoadedIcons(), 0);
}

// A 30 x 20 file is used so that its size cannot be mistaken for the square buttons of the build's
// skin. Entry 11 is box_exit.bmp in the path table, and 24 bits per pixel with non-null bits show
// that it was loaded as a DIB section.
TEST_F(SkinStoreTest, OnlyTheExitBoxFileFillsEntryElevenAlone) {
    CreateDirectoryW((folder_ / L"skin").c_str(), nullptr);
    test::WriteBmpFile(folder_ / L"skin\\box_exit.bmp", 30, 20, RGB(200, 30, 30));
    Load(Folder());
    for (int i = 0; i < kSkinBitmapCount; ++i) {
        if (i == 11) continue;
        EXPECT_TRUE(IsEmpty(store_.Bitmap(i))) << i;
    }
    const SkinBitmap& exit = store_.Bitmap(11);
    ASSERT_NE(exit.get(), nullptr);
    EXPECT_EQ(exit.width(), 30);
    EXPECT_EQ(exit.height(), 20);
    EXPECT_EQ(exit.header.bmBitsPixel, 24);
    EXPECT_NE(exit.header.bmBits, nullptr) << "loaded as a DIB section";
}

// The folder mixes a garbage BMP for entry 0, a garbage icon, a real PNG at entry 25's path, and a
// valid BMP for entry 36. Only entry 36 loads, which shows that one failed file does not stop the
// rest.
TEST_F(SkinStoreTest, UnreadableFilesAreSkippedAndTheRestStillLoad) {
    CreateDirectoryW((folder_ / L"skin").c_str(), nullptr);
    CreateDirectoryW((folder_ / L"Renewal_Skin").c_str(), nullptr);
    test::WriteFileBytes(folder_ / L"skin\\caption_left.bmp", "not a bitmap");
    test::WriteFileBytes(folder_ / L"skin\\skin.ico", "not an icon");
    test::WriteFileBytes(
        folder_ / L"Renewal_Skin\\bt_close_1.png",
        test::ReadFileBytes(test::BuildPath(L"app\\Renewal_Skin\\bt_close_1.png")));
    test::WriteBmpFile(folder_ / L"skin\\close_4.bmp", 24, 27, RGB(1, 2, 3));
    Load(Folder());
    EXPECT_TRUE(IsEmpty(store_.Bitmap(0)));
    EXPECT_TRUE(IsEmpty(store_.Bitmap(25))) << "a PNG file is not a bitmap file";
    EXPECT_EQ(store_.Bitmap(36).width(), 24);
    EXPECT_EQ(LoadedIcons(), 0);
}

TEST_F(SkinStoreTest, TheBuildsSkinFolderFillsEveryBitmapFileEntryAndEveryIcon) {
    Load(Narrow(test::BuildPath(L"app")));
    for (int i = 0; i < kSkinBitmapCount; ++i) {
        // Entries kFirstRenewalBitmap to kLastRenewalBitmap are the PNG files, which stay empty
        // when read from disk.
        const bool renewal = i >= kFirstRenewalBitmap && i <= kLastRenewalBitmap;
        if (renewal)
            EXPECT_TRUE(IsEmpty(store_.Bitmap(i))) << i;  // PNG files, as shipped
        else
            EXPECT_GT(store_.Bitmap(i).width(), 0) << i << " " << SkinBitmapPath(i);
    }
    EXPECT_EQ(store_.Bitmap(11).width(), store_.Bitmap(11).height()) << "square caption buttons";
    EXPECT_EQ(LoadedIcons(), kSkinIconCount * 3);
    for (int icon = 0; icon < kSkinIconCount; ++icon) {
        ICONINFO info{};
        // GetIconInfo creates mask and colour bitmaps that the caller owns, hence the DeleteObject
        // calls below. A 24-pixel-wide mask confirms that the handle for kSkinIcon24 really has
        // that size.
        ASSERT_TRUE(GetIconInfo(store_.Icon(icon, kSkinIcon24), &info)) << icon;
        BITMAP mask{};
        GetObjectW(info.hbmMask, sizeof(mask), &mask);
        EXPECT_EQ(mask.bmWidth, 24) << icon;
        DeleteObject(info.hbmMask);
        if (info.hbmColor) DeleteObject(info.hbmColor);
    }
}

// Nothing exists on disk at this folder, so entry 26 can only come from the embedded picture. The
// folder is given in lower case while the resource is named in upper case. Entries 25 and 11 stay
// empty because nothing is embedded or on disk for them.
TEST_F(SkinStoreTest, AnEmbeddedPictureNamedByThePathComesBeforeTheFile) {
    // skin_test.rc embeds a 24 x 27 picture as "C:\SVT-SKIN-RESOURCE\RENEWAL_SKIN\BT_CLOSE_2.PNG".
    store_.UseSkinFolder("C:\\svt-skin-resource", GetModuleHandleW(nullptr));
    EXPECT_EQ(store_.Bitmap(26).width(), 24);
    EXPECT_EQ(store_.Bitmap(26).height(), 27);
    EXPECT_TRUE(IsEmpty(store_.Bitmap(25)));
    EXPECT_TRUE(IsEmpty(store_.Bitmap(11)));
}

// The second load has an empty folder, so both counts drop back to zero. Every entry that had
// loaded from the build's skin is emptied as well.
TEST_F(SkinStoreTest, LoadingAgainReplacesWhatWasThere) {
    Load(Narrow(test::BuildPath(L"app")));
    ASSERT_NE(store_.Bitmap(11).get(), nullptr);
    ASSERT_NE(store_.Icon(0, kSkinIcon24), nullptr);
    Load(Folder());
    EXPECT_EQ(store_.LoadedBitmapCount(), 0);
    EXPECT_EQ(store_.LoadedIconCount(), 0);
    ExpectEveryBitmapEmpty();
    EXPECT_EQ(LoadedIcons(), 0);
}

// Asking for entry 11 twice returns the same handle and counts once. Asking at indexes -1 and
// kSkinBitmapCount, or for an icon past the table, returns an empty result without raising either
// count.
TEST_F(SkinStoreTest, AnEntryLoadsWhenFirstAskedForAndAlone) {
    Load(Narrow(test::BuildPath(L"app")));
    const HBITMAP exit = store_.Bitmap(11).get();
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(store_.Bitmap(11).get(), exit) << "loaded once, then kept";
    EXPECT_EQ(store_.LoadedBitmapCount(), 1);
    ASSERT_NE(store_.Icon(1, kSkinIcon16), nullptr);
    EXPECT_EQ(store_.LoadedIconCount(), 1);
    EXPECT_TRUE(IsEmpty(store_.Bitmap(-1)));
    EXPECT_TRUE(IsEmpty(store_.Bitmap(kSkinBitmapCount)));
    EXPECT_EQ(store_.Icon(kSkinIconCount, kSkinIcon16), nullptr);
    EXPECT_EQ(store_.LoadedBitmapCount(), 1);
}

TEST_F(SkinStoreTest, AMissingLayeredOperationIsReportedNotCalled) {
    // With the function pointer cleared, the call returns false instead of calling through null.
    store_.setLayeredWindowAttributes = nullptr;
    EXPECT_FALSE(store_.SetLayeredAttributes(nullptr, kSkinKeyColour, 0, LWA_COLORKEY));
}

// --- A real executable in a real folder ------------------------------------------------------

struct ProbeCase {
    const char* name;
    const wchar_t* folder;
    bool exitBox;
    const char* bitmaps;
    const char* exitSize;
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

class SkinProbeTest : public testing::TestWithParam<ProbeCase> {};

// The built probe is copied into a fresh folder, so GetModuleDirectory must report the copy's
// folder and not the build directory. The Korean folder name, which contains a space, also tests
// non-ASCII paths.
TEST_P(SkinProbeTest, FindsTheSkinBesideItselfWhereverItIs) {
    const ProbeCase& c = GetParam();
    test::TempDir temp;
    const std::wstring folder = temp / c.folder;
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring probe = folder + L"\\skin_probe.exe";
    ASSERT_TRUE(
        CopyFileW(test::BuildPath(L"tests\\skin\\skin_probe.exe").c_str(), probe.c_str(), FALSE));
    if (c.exitBox) {
        CreateDirectoryW((folder + L"\\skin").c_str(), nullptr);
        test::WriteBmpFile(folder + L"\\skin\\box_exit.bmp", 30, 20, RGB(10, 20, 30));
    }
    const std::wstring report = temp / L"report.txt";
    // The report path is quoted because the temp folder may contain spaces.
    test::ChildProcess child(probe, L"\"" + report + L"\"");
    ASSERT_TRUE(child.started());
    // The probe returns 2 without an argument and 3 if it cannot create the report file, so 0
    // means the report was written. No icon files are placed in the folder, so the report always
    // expects "icons=0".
    ASSERT_EQ(child.Wait(30s), 0u);
    EXPECT_EQ(test::ReadFileBytes(report), "directory=" + Narrow(folder) +
                                               "\nbitmaps=" + c.bitmaps +
                                               "\nbox_exit=" + c.exitSize + "\nicons=0\n");
}

INSTANTIATE_TEST_SUITE_P(
    Folders, SkinProbeTest,
    testing::Values(ProbeCase{"PlainFolderWithoutSkin", L"plain", false, "0", "0x0"},
                    ProbeCase{"KoreanFolderWithOnlyTheExitBox", L"소르반타 패처", true, "1",
                              "30x20"}),
    [](const testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace svt
