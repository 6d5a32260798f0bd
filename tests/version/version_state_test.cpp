// The client's version state in the test prefix's real registry.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "framework/text.h"
#include "tests/support/test_support.h"
#include "version/version_manager.h"

namespace svt {
namespace {

// Starts and ends every case without the client's key; reads and writes values on its own,
// independently of the code under test.
class ClientKeyTest : public ::testing::Test {
  protected:
    // Removing the key on both sides keeps cases independent even when an earlier run stopped
    // partway.
    void SetUp() override { RemoveKey(); }
    void TearDown() override { RemoveKey(); }

    // Both deletions ignore their results, since the key is normally absent; the second call
    // removes the key if it is still there after its tree is cleared.
    static void RemoveKey() {
        RegDeleteTreeW(HKEY_CURRENT_USER, kClientRegistryPath);
        RegDeleteKeyW(HKEY_CURRENT_USER, kClientRegistryPath);
    }

    // Opens for reading only, so checking never creates the key.
    static bool KeyExists() {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kClientRegistryPath, 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

    // ASSERT_EQ inside this void helper only leaves the helper; the calling test goes on, so a
    // failed write shows up as a failure and later mismatches.
    static void SetRaw(const wchar_t* name, DWORD type, const void* data, DWORD size) {
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kClientRegistryPath, name, type, data, size),
                  ERROR_SUCCESS);
    }
    static void SetNumber(const wchar_t* name, DWORD value) {
        SetRaw(name, REG_DWORD, &value, sizeof(value));
    }
    // REG_SZ sizes count the terminating null, so "C:" is written as 3 wide characters, 6 bytes.
    static void SetText(const wchar_t* name, const std::string& utf8) {
        const std::wstring text = Widen(utf8);
        SetRaw(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }

    // A REG_DWORD value; nullopt when missing or of another type.
    static std::optional<DWORD> StoredNumber(const wchar_t* name) {
        // RRF_RT_REG_DWORD accepts only REG_DWORD, so a 4-byte REG_BINARY is also reported as
        // missing here.
        DWORD value = 0;
        DWORD size = sizeof(value);
        if (RegGetValueW(HKEY_CURRENT_USER, kClientRegistryPath, name, RRF_RT_REG_DWORD, nullptr,
                         &value, &size) != ERROR_SUCCESS)
            return std::nullopt;
        return value;
    }
    // Null type and data pointers make this an existence check that accepts any type and size.
    static bool HasValue(const wchar_t* name) {
        return RegGetValueW(HKEY_CURRENT_USER, kClientRegistryPath, name, RRF_RT_ANY, nullptr,
                            nullptr, nullptr) == ERROR_SUCCESS;
    }

    // Same order as the run: the folder is read before the rest of the state is loaded, matching
    // the check that reading the folder alone creates nothing.
    static void Load(VersionManager& manager) {
        manager.ReadGameFolder();
        manager.LoadRegistryState();
    }
};

// On an empty key the client version and check version both default to 6000, but only
// PatcherVersion and AUTOSTART are written back, each as 0.
TEST_F(ClientKeyTest, EmptyKeyTakesDefaultsAndStoresOnlyPatcherVersionAndAutoStart) {
    VersionManager manager;
    manager.ReadGameFolder();
    EXPECT_FALSE(KeyExists()) << "reading the folder must not create the key";
    manager.LoadRegistryState();

    EXPECT_TRUE(manager.registryUsable);
    EXPECT_EQ(manager.gameFolder, "");
    EXPECT_EQ(manager.patcherVersion, 0u);
    EXPECT_EQ(manager.clientVersion, 6000u);
    EXPECT_EQ(manager.autoStart, 0u);
    EXPECT_EQ(manager.checkVersion, 6000u);
    EXPECT_EQ(StoredNumber(L"PatcherVersion"), 0u);
    EXPECT_EQ(StoredNumber(L"AUTOSTART"), 0u);
    EXPECT_FALSE(HasValue(L"VERSION"));
    EXPECT_FALSE(HasValue(L"CHECKVERSION"));
    EXPECT_FALSE(HasValue(L"CEHCKVERSION"));
}

// Stored values are taken as they are, not replaced with defaults, and reading rewrites none of
// them.
TEST_F(ClientKeyTest, StoredValuesAreReadAndLeftAsTheyAre) {
    SetNumber(L"PatcherVersion", 7);
    SetNumber(L"VERSION", 6010);
    SetNumber(L"AUTOSTART", 1);
    SetNumber(L"CHECKVERSION", 5500);
    VersionManager manager;
    Load(manager);

    EXPECT_EQ(manager.patcherVersion, 7u);
    EXPECT_EQ(manager.clientVersion, 6010u);
    EXPECT_EQ(manager.autoStart, 1u);
    EXPECT_EQ(manager.checkVersion, 5500u);
    EXPECT_EQ(StoredNumber(L"PatcherVersion"), 7u);
    EXPECT_EQ(StoredNumber(L"VERSION"), 6010u);
}

// --- Game folder from "PATH" -----------------------------------------------------------------

struct PathCase {
    const char* name;
    std::optional<std::string> path;  // no value when empty; '#' stands for an existing folder
    std::string folder;               // likewise; empty: the folder is not usable
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

// Reuses ClientKeyTest's key handling; each case adds a real folder to point PATH at.
class GameFolderTest : public ClientKeyTest, public ::testing::WithParamInterface<PathCase> {
  protected:
    // A folder with a Korean name, as players' folders often have, and a file beside it.
    void SetUp() override {
        // The key is cleared before anything else is made, so a PATH left by another case cannot
        // leak in.
        ClientKeyTest::SetUp();
        existing_ = Narrow(scratch_ / L"소르반타");
        CreateDirectoryW(Widen(existing_).c_str(), nullptr);
        // A file beside the folder, for the case where a path runs through a file as if it were a
        // folder.
        test::WriteFileBytes(scratch_ / L"file.txt", "not a folder");
    }
    // Only the first '#' is replaced, and each case uses at most one.
    std::string Expand(std::string text) const {
        const size_t at = text.find('#');
        if (at != std::string::npos) text.replace(at, 1, existing_);
        return text;
    }

    test::TempDir scratch_;
    std::string existing_;
};

TEST_P(GameFolderTest, IsAnExistingAbsoluteFolderOrNothing) {
    // VERSION makes the key exist, so Missing tests a missing PATH value rather than a missing
    // key.
    SetNumber(L"VERSION", 6000);  // the key exists in every case
    if (GetParam().path) SetText(L"PATH", Expand(*GetParam().path));
    VersionManager manager;
    const bool usable = manager.ReadGameFolder();
    EXPECT_EQ(manager.gameFolder, Expand(GetParam().folder));
    // An empty expected folder means both an empty gameFolder and a false result, and
    // GameFolderUsable must agree with ReadGameFolder.
    EXPECT_EQ(usable, !GetParam().folder.empty());
    EXPECT_EQ(manager.GameFolderUsable(), usable);
}

// The folder is PATH up to and including the last separator before the file name:
// "#\\Sorvanta.exe" gives the existing folder plus "\\", and forward slashes are kept as written.
// It must be absolute with a drive or root, exist and be a folder, so "\\Sorvanta.exe",
// "C:game\\Sorvanta.exe", a missing folder, a file, no separator before the name, or a value
// shorter than the name all give nothing.
INSTANTIATE_TEST_SUITE_P(
    Paths, GameFolderTest,
    ::testing::Values(PathCase{"FullPath", "#\\Sorvanta.exe", "#\\"},
                      PathCase{"ForwardSlashes", "#/Sorvanta.exe", "#/"},
                      PathCase{"DriveRoot", "C:\\Sorvanta.exe", "C:\\"},
                      // Once made the drive's root the game folder.
                      PathCase{"NoFolder", "\\Sorvanta.exe", ""},
                      PathCase{"RelativeFolder", "game\\Sorvanta.exe", ""},
                      PathCase{"DriveRelative", "C:game\\Sorvanta.exe", ""},
                      PathCase{"FolderMissing", "#\\gone\\Sorvanta.exe", ""},
                      PathCase{"FileInPlaceOfFolder", "#\\..\\file.txt\\Sorvanta.exe", ""},
                      PathCase{"NoSeparatorBeforeName", "#Sorvanta.exe", ""},
                      PathCase{"OnlyTheFileName", "Sorvanta.exe", ""},
                      PathCase{"ShorterThanTheFileName", "game.exe", ""}, PathCase{"Empty", "", ""},
                      PathCase{"Missing", std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// PATH is used only as text; a number stored under that name is ignored.
TEST_F(ClientKeyTest, PathOfAnotherTypeGivesNoFolder) {
    SetNumber(L"PATH", 12345678);
    VersionManager manager;
    manager.ReadGameFolder();
    EXPECT_EQ(manager.gameFolder, "");
}

// --- Auto-start ------------------------------------------------------------------------------

struct AutoStartCase {
    const char* name;
    std::optional<DWORD> stored;
    // thisRun is what NormalizeAutoStart returns for the current run; after is both the field and
    // the stored value once it has run.
    std::uint32_t thisRun;  // what the window's flag and switch take
    std::uint32_t after;    // stored and held afterwards
};

void PrintTo(const AutoStartCase& c, std::ostream* os) { *os << c.name; }

class AutoStartTest : public ClientKeyTest, public ::testing::WithParamInterface<AutoStartCase> {};

// A stored value is used once as it is, but anything other than 0 or 1 is stored back as 0: 2
// returns 2 for this run and leaves 0 behind.
TEST_P(AutoStartTest, IsNormalisedAtStart) {
    if (GetParam().stored) SetNumber(L"AUTOSTART", *GetParam().stored);
    VersionManager manager;
    Load(manager);
    EXPECT_EQ(manager.NormalizeAutoStart(), GetParam().thisRun);
    EXPECT_EQ(manager.autoStart, GetParam().after);
    EXPECT_EQ(StoredNumber(L"AUTOSTART"), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Values, AutoStartTest,
                         ::testing::Values(AutoStartCase{"Missing", std::nullopt, 0, 0},
                                           AutoStartCase{"Off", 0, 0, 0},
                                           AutoStartCase{"On", 1, 1, 1},
                                           AutoStartCase{"OtherStartsOnceThenOff", 2, 2, 0},
                                           AutoStartCase{"AllBits", 0xFFFFFFFF, 0xFFFFFFFF, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// StoreAutoStart updates the field together with the registry, and StorePatcherVersion records the
// manifest's patcher version, not the running one.
TEST_F(ClientKeyTest, SwitchAndPatcherVersionAreStored) {
    VersionManager manager;
    Load(manager);
    ASSERT_TRUE(manager.StoreAutoStart(1));
    EXPECT_EQ(manager.autoStart, 1u);
    EXPECT_EQ(StoredNumber(L"AUTOSTART"), 1u);

    manager.manifestPatcherVersion = 9;
    ASSERT_TRUE(manager.StorePatcherVersion());
    EXPECT_EQ(StoredNumber(L"PatcherVersion"), 9u);
}

// --- Values of the wrong size ----------------------------------------------------------------

struct RawValueCase {
    const char* name;
    const wchar_t* value;
    DWORD type;
    std::vector<std::uint8_t> bytes;
    // Selects the manager field that the case checks, so one test body covers all four values.
    std::uint32_t VersionManager::*field;
    std::uint32_t expected;
    std::optional<DWORD> storedAfter;  // the REG_DWORD afterwards; nullopt: left as it was
};

void PrintTo(const RawValueCase& c, std::ostream* os) { *os << c.name; }

class RawValueTest : public ClientKeyTest, public ::testing::WithParamInterface<RawValueCase> {};

// Only 4-byte values are read: other sizes fall back to the default, 6000 for the versions and 0
// for the patcher version and auto-start.
TEST_P(RawValueTest, OnlyFourBytesCount) {
    const RawValueCase& c = GetParam();
    // The size comes from the byte vector, so the registry stores exactly the case's length and
    // type.
    SetRaw(c.value, c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size()));
    VersionManager manager;
    Load(manager);
    EXPECT_EQ(manager.*c.field, c.expected);
    // StoredNumber reads REG_DWORD only, so nullopt means the value was left in its original type;
    // the patcher version and auto-start are instead rewritten as REG_DWORD 0.
    EXPECT_EQ(StoredNumber(c.value), c.storedAfter);
}

INSTANTIATE_TEST_SUITE_P(Values, RawValueTest,
                         ::testing::Values(RawValueCase{"VersionTwoBytes",
                                                        L"VERSION",
                                                        REG_BINARY,
                                                        {0x7C, 0x17},
                                                        &VersionManager::clientVersion,
                                                        6000,
                                                        std::nullopt},
                                           RawValueCase{"VersionEightBytes",
                                                        L"VERSION",
                                                        REG_QWORD,
                                                        {0x7C, 0x17, 0, 0, 0, 0, 0, 0},
                                                        &VersionManager::clientVersion,
                                                        6000,
                                                        std::nullopt},
                                           RawValueCase{"VersionFourBinaryBytes",
                                                        L"VERSION",
                                                        REG_BINARY,
                                                        {0x7C, 0x17, 0, 0},
                                                        &VersionManager::clientVersion,
                                                        6012,
                                                        std::nullopt},
                                           RawValueCase{"CheckVersionEightBytes",
                                                        L"CHECKVERSION",
                                                        REG_QWORD,
                                                        {0x7C, 0x15, 0, 0, 0, 0, 0, 0},
                                                        &VersionManager::checkVersion,
                                                        6000,
                                                        std::nullopt},
                                           RawValueCase{"PatcherVersionEightBytesIsRewritten",
                                                        L"PatcherVersion",
                                                        REG_QWORD,
                                                        {9, 0, 0, 0, 0, 0, 0, 0},
                                                        &VersionManager::patcherVersion,
                                                        0,
                                                        0},
                                           RawValueCase{"AutoStartOneByteIsRewritten",
                                                        L"AUTOSTART",
                                                        REG_BINARY,
                                                        {1},
                                                        &VersionManager::autoStart,
                                                        0,
                                                        0}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- A completed patch run -------------------------------------------------------------------

TEST_F(ClientKeyTest, CompletedRunStoresVersionCheckVersionAndVersionFile) {
    // The game folder is the temp directory, and PATH names the executable inside it the way the
    // client records it.
    test::TempDir game;
    SetText(L"PATH", Narrow(game / L"Sorvanta.exe"));
    SetNumber(L"VERSION", 6000);
    SetNumber(L"PatcherVersion", 3);
    // A server at 6012 whose patcher version 3 matches the stored one, with one archive to apply.
    test::WriteFileBytes(game / L"Update.ini",
                         "[VERSION]\r\nMAJORVERSION=6\r\nMINORVERSION=12\r\nPATCHERVERSION=3\r\n"
                         "[06012]\r\nEXISTENCE=TRUE\r\n");
    // Existing content that must be replaced entirely, not added to.
    test::WriteFileBytes(game / L"VERSION.CFG", "6000\r\nold contents");

    VersionManager manager;
    Load(manager);
    ASSERT_EQ(manager.gameFolder, Narrow(game.path()) + "\\");
    // ReadManifest raises clientVersion only in memory; the registry keeps 6000 until the run
    // completes.
    ASSERT_TRUE(manager.ReadManifest());
    ASSERT_EQ(manager.clientVersion, 6012u);
    EXPECT_FALSE(HasValue(L"CEHCKVERSION")) << "nothing is stored before the run completes";
    EXPECT_EQ(StoredNumber(L"VERSION"), 6000u);

    // Stored PatcherVersion 3 equals the manifest's 3, the state in which a completed run records
    // its version.
    ASSERT_TRUE(manager.PatcherIsCurrent());
    manager.StoreVersion();
    // VERSION.CFG afterwards holds just the decimal version, with no line ending.
    EXPECT_TRUE(manager.WriteVersionFile());

    // VERSION takes the new client version, CEHCKVERSION takes 6000, and CHECKVERSION stays
    // absent.
    EXPECT_EQ(StoredNumber(L"VERSION"), 6012u);
    EXPECT_EQ(StoredNumber(L"CEHCKVERSION"), 6000u);
    EXPECT_FALSE(HasValue(L"CHECKVERSION")) << "the check version is only ever read";
    EXPECT_EQ(test::ReadFileBytes(game / L"VERSION.CFG"), "6012");
}

TEST(VersionFileTest, MissingGameFolderFails) {
    VersionManager manager;
    // A folder that does not exist makes the write fail rather than create any folders.
    manager.gameFolder = "C:\\no such folder\\really not\\";
    manager.clientVersion = 6012;
    EXPECT_FALSE(manager.WriteVersionFile());
}

// --- A key that cannot be created ------------------------------------------------------------

// The client's key below a volatile parent: the platform refuses to create a lasting key there.
class UnusableKeyTest : public ::testing::Test {
  protected:
    static constexpr wchar_t kParent[] = L"Software\\SORVANTA-volatile-test";
    // kKey lies below kParent, so creating it would make a lasting child of a volatile key.
    static constexpr wchar_t kKey[] = L"Software\\SORVANTA-volatile-test\\SORVANTA";

    void SetUp() override {
        HKEY parent = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kParent, 0, nullptr, REG_OPTION_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &parent, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(parent);
    }
    // The volatile parent would vanish at logoff anyway; deleting it keeps later cases on a fresh
    // parent.
    void TearDown() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, kParent);
        RegDeleteKeyW(HKEY_CURRENT_USER, kParent);
    }
};

TEST_F(UnusableKeyTest, LeavesEveryValueZeroAndWritesNothing) {
    // Built with kKey in place of the default key, so the real client's key is never touched.
    VersionManager manager(kKey);
    manager.ReadGameFolder();
    manager.LoadRegistryState();

    EXPECT_FALSE(manager.registryUsable);
    EXPECT_EQ(manager.gameFolder, "");
    EXPECT_EQ(manager.patcherVersion, 0u);
    // With no usable key the versions stay 0 instead of taking the 6000 defaults an empty but
    // usable key gives.
    EXPECT_EQ(manager.clientVersion, 0u);
    EXPECT_EQ(manager.autoStart, 0u);
    EXPECT_EQ(manager.checkVersion, 0u);

    // Every store reports failure or does nothing, the field keeps 0, and after all calls the key
    // still cannot be opened.
    EXPECT_EQ(manager.NormalizeAutoStart(), 0u);
    EXPECT_FALSE(manager.StoreAutoStart(1));
    EXPECT_EQ(manager.autoStart, 0u);
    EXPECT_FALSE(manager.StorePatcherVersion());
    manager.StoreVersion();
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
}

}  // namespace
}  // namespace svt
