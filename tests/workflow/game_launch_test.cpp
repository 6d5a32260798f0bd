/*
 * Tests AdjustConfigForLaunch on Config.ini samples, CreateShortcut's .url output and its refusal
 * of other extensions, and ShortcutAddress's host for each channel. Each config case writes its
 * text into a fresh temporary folder and adjusts it for a 1920 by 1080 screen. The test then
 * either compares the bytes unchanged or reads each key back.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "build_config.h"
#include "framework/text.h"
#include "tests/support/test_support.h"
#include "workflow/game_launch.h"

namespace svt {
namespace {

using test::TempDir;

int ReadInt(const std::wstring& path, const wchar_t* key) {
    // The default of -99 marks a missing key, so a key the adjustment dropped fails its comparison
    // instead of reading as zero.
    return static_cast<int>(GetPrivateProfileIntW(L"CONFIG", key, -99, path.c_str()));
}

struct LaunchCase {
    const char* name;
    const char* config;
    // Ignored when untouched is set, where only the bytes are compared.
    int mode, width, height, dx;  // expected afterwards
    bool untouched;
};
void PrintTo(const LaunchCase& c, std::ostream* os) { *os << c.name; }

class LaunchConfigTest : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(LaunchConfigTest, AdjustsFullScreenModesOnly) {
    const LaunchCase& c = GetParam();
    TempDir dir;
    const std::wstring path = dir / L"Config.ini";
    test::WriteFileBytes(path, c.config);
    // In FullScreenReducedSizeRestored, WINMODE 0 is kept, WIDTH 1800 becomes 1920, HEIGHT 990
    // becomes 1080 and DXMODE11 1 becomes 0; in FullScreen43ResetsDirectX, 1024 by 768 stays and
    // only DXMODE11 drops to 0.
    AdjustConfigForLaunch(Narrow(path), 1920, 1080);
    if (c.untouched) {
        EXPECT_EQ(test::ReadFileBytes(path), c.config);
        return;
    }
    EXPECT_EQ(ReadInt(path, L"WINMODE"), c.mode);
    EXPECT_EQ(ReadInt(path, L"WIDTH"), c.width);
    EXPECT_EQ(ReadInt(path, L"HEIGHT"), c.height);
    EXPECT_EQ(ReadInt(path, L"DXMODE11"), c.dx);
    // The rewrite must keep the other section in the file, not just the adjusted keys.
    EXPECT_NE(test::ReadFileBytes(path).find("[OTHER]"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchConfigTest,
    ::testing::Values(
        LaunchCase{"WindowedUntouched",
                   "[CONFIG]\r\nWINMODE=1\r\nWIDTH=1800\r\nHEIGHT=990\r\nDXMODE11=1\r\n", 0, 0, 0,
                   0, true},
        LaunchCase{"MissingFileUntouched", "", 0, 0, 0, 0, true},
        LaunchCase{"FullScreenReducedSizeRestored",
                   "[CONFIG]\r\nWINMODE=0\r\nWIDTH=1800\r\nHEIGHT=990\r\nDXMODE11=1\r\n"
                   "[OTHER]\r\nA=1\r\n",
                   0, 1920, 1080, 0, false},
        LaunchCase{"FullScreen43ResetsDirectX",
                   "[CONFIG]\r\nWINMODE=2\r\nWIDTH=1024\r\nHEIGHT=768\r\nDXMODE11=1\r\n"
                   "[OTHER]\r\nA=1\r\n",
                   2, 1024, 768, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShortcutTest, UrlShortcutCarriesTheAddressAndIcon) {
    TempDir dir;
    // A non-ASCII file name makes the path go through Narrow and back through Widen.
    const std::string path = Narrow(dir / L"소르반타.url");
    ASSERT_TRUE(CreateShortcut("http://127.0.0.1:8481/", path, "C:\\Game\\icon3.ico"));
    const std::string text = test::ReadFileBytes(Widen(path));
    EXPECT_NE(text.find("URL=http://127.0.0.1:8481/"), std::string::npos) << text;
    EXPECT_NE(text.find("icon3.ico"), std::string::npos) << text;
}

TEST(ShortcutTest, OtherExtensionsAreRefused) {
    TempDir dir;
    EXPECT_FALSE(CreateShortcut("http://x/", Narrow(dir / L"a.txt"), ""));
    // A refused extension must leave no file behind.
    EXPECT_FALSE(test::FileExists(dir / L"a.txt"));
}

TEST(ShortcutTest, AddressFollowsTheChannel) {
    TicketParams t;
    t.pelorixChannel = true;
    EXPECT_EQ(ShortcutAddress(t), std::string("http://") + config::kWebHostPelorix + "/");
    // Resets every field, so only homeChannel is set for the second check.
    t = {};
    t.homeChannel = true;
    EXPECT_EQ(ShortcutAddress(t), std::string("http://") + config::kWebHost + "/");
}

}  // namespace
}  // namespace svt
