// Config.ini through the platform's real INI functions.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "framework/text.h"
#include "settings/game_settings.h"
#include "tests/support/test_support.h"

namespace svt {

// Compares all four fields, so EXPECT_EQ can check a whole settings value in one step; it lives in
// svt so that argument-dependent lookup finds it for GameSettings.
bool operator==(const GameSettings& a, const GameSettings& b) {
    return a.windowMode == b.windowMode && a.width == b.width && a.height == b.height &&
           a.dxMode == b.dxMode;
}

// Gives gtest a readable form such as "{mode 1, 1400x1050, dx 1}" for failing values, instead of a
// byte dump.
void PrintTo(const GameSettings& s, std::ostream* os) {
    *os << "{mode " << s.windowMode << ", " << s.width << "x" << s.height << ", dx " << s.dxMode
        << "}";
}

namespace {

// Desktop size handed to both AdjustWindowedSize and ReadGameSettings; the expectations below
// about 1280 x 960 standing for the desktop hold only because every test uses this same size.
constexpr ScreenSize kDesktop{1400, 1050};

// Gives each test its own temporary folder, so every test starts without a Config.ini unless it
// writes one.
class ConfigFile : public ::testing::Test {
  protected:
    // Appends the separator itself; GameSettingsPath must not double it, as GameSettingsPathTest
    // checks.
    std::string path() const { return GameSettingsPath(Narrow(dir_.path()) + "\\"); }
    std::wstring widePath() const { return Widen(path()); }
    void Write(const std::string& text) const { test::WriteFileBytes(widePath(), text); }
    std::string Contents() const { return test::ReadFileBytes(widePath()); }

  private:
    test::TempDir dir_;
};

// Round trip of the one size that is changed on the way: windowed at exactly the desktop size is
// stored as 1280 x 960, and reading it back with the same desktop restores 1400 x 1050.
TEST_F(ConfigFile, WindowedFullDesktopIsStoredSmallerAndReadBackAsTheDesktop) {
    const GameSettings chosen{1, kDesktop.width, kDesktop.height, 1};
    ASSERT_TRUE(WriteGameSettings(path(), AdjustWindowedSize(chosen, kDesktop)));
    // The exact bytes are pinned: section header, key order, CRLF line ends and the DXMODE11 key
    // name.
    EXPECT_EQ(Contents(), "[CONFIG]\r\nWINMODE=1\r\nWIDTH=1280\r\nHEIGHT=960\r\nDXMODE11=1\r\n");
    // Starts from default settings, so every field of the result comes from the file and from the
    // desktop size.
    EXPECT_EQ(ReadGameSettings(path(), GameSettings{}, kDesktop), chosen);
}

// Only mode 1 at the exact desktop size shrinks; full-screen modes 0 and 2 keep 1400 x 1050, and a
// windowed size that is already 1280 x 960 stays as it is.
TEST(WindowedSizeTest, OnlyWindowedAtTheExactDesktopSizeShrinks) {
    EXPECT_EQ(AdjustWindowedSize({1, 1400, 1050, 0}, kDesktop), (GameSettings{1, 1280, 960, 0}));
    EXPECT_EQ(AdjustWindowedSize({0, 1400, 1050, 0}, kDesktop), (GameSettings{0, 1400, 1050, 0}));
    EXPECT_EQ(AdjustWindowedSize({2, 1400, 1050, 0}, kDesktop), (GameSettings{2, 1400, 1050, 0}));
    EXPECT_EQ(AdjustWindowedSize({1, 1280, 960, 0}, kDesktop), (GameSettings{1, 1280, 960, 0}));
}

// One row of the parameterised read test: the file text to write, the settings before reading, and
// the settings expected after reading.
struct ReadCase {
    const char* name;
    std::optional<std::string> file;  // no file when empty
    GameSettings before;
    GameSettings expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// Combines the temporary-folder fixture with a ReadCase parameter, so each row runs in a fresh
// folder.
class ReadRuleTest : public ConfigFile, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadRuleTest, AppliesTheFileOverTheCurrentValues) {
    // Writes nothing for std::nullopt, so that row reads from a folder with no Config.ini.
    if (GetParam().file) Write(*GetParam().file);
    EXPECT_EQ(ReadGameSettings(path(), GetParam().before, kDesktop), GetParam().expected);
}

// Takes the values as raw text, so rows can write values the reader must reject or treat
// specially, such as "-1" or "0".
std::string Config(const char* winMode, const char* width, const char* height, const char* dx) {
    return std::string("[CONFIG]\r\nWINMODE=") + winMode + "\r\nWIDTH=" + width +
           "\r\nHEIGHT=" + height + "\r\nDXMODE11=" + dx + "\r\n";
}

const GameSettings kInitial{};

// Rows show: 1280 x 960 means the desktop in every mode; only the full pair triggers that (1280 x
// 768 stays); WINMODE -1 keeps the current mode while DXMODE11 -1 is taken as written; sizes of
// zero or less keep the current size; a missing file or section keeps mode and size but resets
// DXMODE11 to 0. The last lambda names each test after ReadCase::name.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadRuleTest,
    ::testing::Values(
        // 1280 x 960 is also a size the dialog offers: on this desktop it still means the desktop.
        ReadCase{
            "MarginSizeFullScreen", Config("0", "1280", "960", "0"), kInitial, {0, 1400, 1050, 0}},
        ReadCase{
            "MarginSizeWindowed", Config("1", "1280", "960", "1"), kInitial, {1, 1400, 1050, 1}},
        ReadCase{"MarginSizeFullScreen43",
                 Config("2", "1280", "960", "0"),
                 kInitial,
                 {2, 1400, 1050, 0}},
        ReadCase{"PlainSize", Config("1", "1600", "900", "1"), kInitial, {1, 1600, 900, 1}},
        ReadCase{"OnlyWidthAtMargin", Config("1", "1280", "768", "0"), kInitial, {1, 1280, 768, 0}},
        ReadCase{"NoModeKeepsTheCurrentMode",
                 Config("-1", "1024", "768", "-1"),
                 {2, 1280, 960, 1},
                 {2, 1024, 768, -1}},
        ReadCase{"SizesOfZeroOrLessAreIgnored",
                 Config("0", "0", "-5", "0"),
                 {1, 1600, 900, 0},
                 {0, 1600, 900, 0}},
        ReadCase{"MissingFileKeepsAllButTheDirectXMode",
                 std::nullopt,
                 {1, 1600, 900, 1},
                 {1, 1600, 900, 0}},
        ReadCase{"MissingKeysOfOtherSection",
                 std::string("[OTHER]\r\nWIDTH=800\r\n"),
                 {2, 1280, 960, 1},
                 {2, 1280, 960, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The file already holds other keys in [CONFIG] and a WIDTH in another section; the write must
// change only the four keys of [CONFIG].
TEST_F(ConfigFile, WritingKeepsOtherKeysAndSections) {
    Write(
        "[GRAPHICS]\r\nSHADOW=2\r\n[CONFIG]\r\nSOUND=80\r\nWIDTH=800\r\nLANG=ko\r\n[LAST]\r\n"
        "WIDTH=5\r\n");
    ASSERT_TRUE(WriteGameSettings(path(), {2, 1024, 768, 0}));

    const std::wstring file = widePath();
    // Reads through GetPrivateProfileStringW directly rather than ReadGameSettings, so the check
    // does not depend on the code under test; "<missing>" shows up when a key is absent.
    auto read = [&file](const wchar_t* section, const wchar_t* key) {
        wchar_t buffer[64] = {};
        GetPrivateProfileStringW(section, key, L"<missing>", buffer, 64, file.c_str());
        return Narrow(buffer);
    };
    EXPECT_EQ(read(L"GRAPHICS", L"SHADOW"), "2");
    EXPECT_EQ(read(L"CONFIG", L"SOUND"), "80");
    EXPECT_EQ(read(L"CONFIG", L"LANG"), "ko");
    EXPECT_EQ(read(L"LAST", L"WIDTH"), "5");
    EXPECT_EQ(read(L"CONFIG", L"WINMODE"), "2");
    EXPECT_EQ(read(L"CONFIG", L"WIDTH"), "1024");
    EXPECT_EQ(read(L"CONFIG", L"HEIGHT"), "768");
    EXPECT_EQ(read(L"CONFIG", L"DXMODE11"), "0");
}

// Three cases: a trailing separator is kept single, a missing one is added, and an empty folder
// becomes the current folder ".".
TEST(GameSettingsPathTest, JoinsTheGameFolderWithoutDoublingTheSeparator) {
    EXPECT_EQ(GameSettingsPath("C:\\Games\\소르반타\\"), "C:\\Games\\소르반타\\Config.ini");
    EXPECT_EQ(GameSettingsPath("C:\\Games"), "C:\\Games\\Config.ini");
    EXPECT_EQ(GameSettingsPath(""), ".\\Config.ini");
}

// The write does not create missing folders; it reports failure instead.
TEST(GameSettingsWriteTest, MissingFolderReportsFailure) {
    EXPECT_FALSE(WriteGameSettings("C:\\no such folder\\really not\\Config.ini", GameSettings{}));
}

}  // namespace
}  // namespace svt
