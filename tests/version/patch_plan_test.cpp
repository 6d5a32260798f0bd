// Planning from real Update.ini files read through the platform's INI reader.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "framework/text.h"
#include "tests/support/test_support.h"
#include "version/version_manager.h"

namespace svt {
namespace {

// A game folder with a Korean name, as players' folders often have.
class GameFolder {
  public:
    // The TempDir member is declared before path_, so it is constructed first and path_ can be
    // built from it; the folder is made inside it, and CreateDirectoryW's result is not checked.
    GameFolder() : path_(temp_ / L"소르반타") { CreateDirectoryW(path_.c_str(), nullptr); }
    // The manager expects its game folder as UTF-8 ending in a separator, so the wide path is
    // narrowed and given a trailing backslash, the same form ReadGameFolder produces from the
    // registry.
    std::string utf8() const { return Narrow(path_) + "\\"; }
    // The text is written byte for byte, so every case controls its own CRLF line endings and
    // exact values as the platform's INI reader will see them.
    void WriteManifest(const std::string& text) const {
        test::WriteFileBytes(path_ + L"\\Update.ini", text);
    }

  private:
    test::TempDir temp_;
    std::wstring path_;
};

// Versions combine as major * 1000 + minor, so VersionSection(6, 3) describes server version 6003,
// and VersionSection(6, 0) against a client at 6000 gives PLAN_LATEST.
std::string VersionSection(int major, int minor) {
    return "[VERSION]\r\nMAJORVERSION=" + std::to_string(major) +
           "\r\nMINORVERSION=" + std::to_string(minor) + "\r\n";
}

// Each numbered section stands for one step; only an EXISTENCE of exactly TRUE puts
// SORVANTA<section>.zip into the plan, and steps without such a section are skipped rather than
// failing the plan.
std::string Existence(const char* section, const char* value) {
    return std::string("[") + section + "]\r\nEXISTENCE=" + value + "\r\n";
}

struct ManifestCase {
    const char* name;
    // The clientVersion before ReadManifest; clientAfter is what it holds afterwards, raised to
    // the server version on a successful patch plan even when no archive is listed.
    std::uint32_t client;
    std::optional<std::string> manifest;  // no file when empty
    PlanState state;
    bool result;
    std::vector<std::string> archives;
    std::uint32_t clientAfter;
};

// gtest prints this label instead of a raw byte dump of the struct when a case fails.
void PrintTo(const ManifestCase& c, std::ostream* os) {
    *os << c.name << " (client " << c.client << ")";
}

class ManifestPlanTest : public ::testing::TestWithParam<ManifestCase> {};

// Each case gets a fresh folder and manager, so nothing from an earlier case's plan or version can
// carry over.
TEST_P(ManifestPlanTest, Plans) {
    const ManifestCase& c = GetParam();
    GameFolder folder;
    // With no manifest the folder stays empty; a client at 6000 then gets PLAN_INVALID, while a
    // client at 0 gets PLAN_LATEST.
    if (c.manifest) folder.WriteManifest(*c.manifest);
    VersionManager manager;
    manager.gameFolder = folder.utf8();
    manager.clientVersion = c.client;

    EXPECT_EQ(manager.ReadManifest(), c.result);
    EXPECT_EQ(manager.planState, c.state);
    std::vector<std::string> names;
    // Every plan entry is checked the same way: fetched into the folder under its own name, from
    // no subfolder, and tagged with the server version rather than its own step.
    for (const UpdateFileInfo& info : manager.patchPlan) {
        names.push_back(info.name);
        EXPECT_EQ(info.localPath, info.name);
        EXPECT_EQ(info.remoteFolder, "");
        EXPECT_EQ(info.version, manager.serverVersion);
    }
    EXPECT_EQ(names, c.archives);
    // patchCount must agree with the plan's length, including zero when nothing is marked.
    EXPECT_EQ(manager.patchCount, static_cast<int>(c.archives.size()));
    EXPECT_EQ(manager.clientVersion, c.clientAfter);
}

// Marks steps 06001 to 06003, which a client at 6000 would walk through one by one.
const std::string kThreeSteps =
    Existence("06001", "TRUE") + Existence("06002", "TRUE") + Existence("06003", "TRUE");

// Worked cases: GapsAreSkipped, client 6000 against 6003 with only 06001 and 06003 marked, plans
// two archives and ends at 6003; a server of 80000 is accepted and 81000 is not; 4294968 * 1000
// wraps at 2^32 to 704 and must still be refused; a client below CHECKVERSION 5500 is too old
// while one equal to it patches; TwoMajorsBehind is refused as too old without any CHECKVERSION
// line.
INSTANTIATE_TEST_SUITE_P(
    Manifests, ManifestPlanTest,
    ::testing::Values(
        ManifestCase{
            "Latest", 6000, VersionSection(6, 0) + kThreeSteps, PLAN_LATEST, true, {}, 6000},
        ManifestCase{"GapsAreSkipped",
                     6000,
                     VersionSection(6, 3) + Existence("06001", "TRUE") + Existence("06003", "TRUE"),
                     PLAN_PATCH,
                     true,
                     {"SORVANTA06001.zip", "SORVANTA06003.zip"},
                     6003},
        ManifestCase{"CrossesIntoNextMajor",
                     5998,
                     VersionSection(6, 1) + Existence("05999", "TRUE") +
                         Existence("06000", "TRUE") + Existence("06001", "TRUE"),
                     PLAN_PATCH,
                     true,
                     {"SORVANTA05999.zip", "SORVANTA06000.zip", "SORVANTA06001.zip"},
                     6001},
        ManifestCase{"LastMinorToFirstOfNextMajor",
                     5999,
                     VersionSection(6, 0) + Existence("06000", "TRUE"),
                     PLAN_PATCH,
                     true,
                     {"SORVANTA06000.zip"},
                     6000},
        ManifestCase{"OnlyExactUpperCaseTrueCounts",
                     6000,
                     VersionSection(6, 3) + Existence("06001", "true") +
                         Existence("06002", "\"TRUE \"") + Existence("06003", "TRUE"),
                     PLAN_PATCH,
                     true,
                     {"SORVANTA06003.zip"},
                     6003},
        ManifestCase{"ClientNewerThanServer",
                     6005,
                     VersionSection(6, 3) + kThreeSteps,
                     PLAN_INVALID,
                     false,
                     {},
                     6005},
        ManifestCase{
            "ServerAboveLimit", 6000, VersionSection(81, 0), PLAN_INVALID, false, {}, 6000},
        ManifestCase{"ServerMajorWrappingIntoRange",
                     0,
                     VersionSection(4294968, 0),
                     PLAN_INVALID,
                     false,
                     {},
                     0},
        ManifestCase{"ServerAtLimit",
                     79999,
                     VersionSection(80, 0) + Existence("80000", "TRUE"),
                     PLAN_PATCH,
                     true,
                     {"SORVANTA80000.zip"},
                     80000},
        ManifestCase{"OlderThanCheckVersion",
                     5000,
                     VersionSection(6, 0) + "CHECKVERSION=5500\r\n" + Existence("06000", "TRUE"),
                     PLAN_TOO_OLD,
                     false,
                     {},
                     5000},
        ManifestCase{"EqualToCheckVersion",
                     5500,
                     VersionSection(6, 0) + "CHECKVERSION=5500\r\n" + Existence("05501", "TRUE") +
                         Existence("06000", "TRUE"),
                     PLAN_PATCH,
                     true,
                     {"SORVANTA05501.zip", "SORVANTA06000.zip"},
                     6000},
        ManifestCase{"NoArchiveMarked",
                     6000,
                     VersionSection(6, 2) + Existence("06001", "FALSE"),
                     PLAN_PATCH,
                     true,
                     {},
                     6002},
        ManifestCase{"MissingManifest", 6000, std::nullopt, PLAN_INVALID, false, {}, 6000},
        ManifestCase{"MissingManifestWithoutClient", 0, std::nullopt, PLAN_LATEST, true, {}, 0},
        // Versions are major * 1000 + minor: a minor of 1000 or more is no version at all, and
        // 70000 of them once froze the window and recorded a version no archive brought.
        ManifestCase{"MinorFarOutOfRange",
                     6000,
                     VersionSection(6, 70000) + Existence("06001", "TRUE"),
                     PLAN_INVALID,
                     false,
                     {},
                     6000},
        ManifestCase{"MinorOfOneThousand",
                     6000,
                     VersionSection(6, 1000) + Existence("07000", "TRUE"),
                     PLAN_INVALID,
                     false,
                     {},
                     6000},
        ManifestCase{"HighestMinor",
                     6998,
                     VersionSection(6, 999) + Existence("06999", "TRUE"),
                     PLAN_PATCH,
                     true,
                     {"SORVANTA06999.zip"},
                     6999},
        ManifestCase{"TwoMajorsBehind",
                     4999,
                     VersionSection(6, 1) + Existence("05000", "TRUE") + Existence("06001", "TRUE"),
                     PLAN_TOO_OLD,
                     false,
                     {},
                     4999}),
    [](const auto& info) { return std::string(info.param.name); });

// Besides the version, the [VERSION] section supplies the game code, the patcher version the
// server wants and the executable's size.
TEST(ManifestFieldsTest, StoresTheVersionSection) {
    GameFolder folder;
    folder.WriteManifest(VersionSection(6, 0) +
                         "GAMECODE=SVT-KR\r\nPATCHERVERSION=7\r\nEXE_SIZE=123456\r\n");
    VersionManager manager;
    manager.gameFolder = folder.utf8();
    manager.clientVersion = 6000;
    // Below the manifest's 7, so PatcherIsCurrent must report false until patcherVersion reaches
    // 7.
    manager.patcherVersion = 6;

    ASSERT_TRUE(manager.ReadManifest());
    EXPECT_EQ(manager.gameCode, "SVT-KR");
    EXPECT_EQ(manager.manifestPatcherVersion, 7u);
    EXPECT_EQ(manager.exeSize, 123456u);
    EXPECT_EQ(manager.serverVersion, 6000u);
    EXPECT_FALSE(manager.PatcherIsCurrent());
    manager.patcherVersion = 7;
    EXPECT_TRUE(manager.PatcherIsCurrent());
}

// ReadManifest rebuilds the plan on each call instead of appending to it.
TEST(ManifestFieldsTest, SecondReadStartsFromAnEmptyPlan) {
    GameFolder folder;
    folder.WriteManifest(VersionSection(6, 2) + Existence("06001", "TRUE") +
                         Existence("06002", "TRUE"));
    VersionManager manager;
    manager.gameFolder = folder.utf8();
    manager.clientVersion = 6000;
    ASSERT_TRUE(manager.ReadManifest());
    ASSERT_EQ(manager.patchCount, 2);

    // The first read raised clientVersion to 6002, which would make the second read find the
    // client up to date; setting it back to 6001 leaves exactly one step to plan.
    manager.clientVersion = 6001;
    ASSERT_TRUE(manager.ReadManifest());
    ASSERT_EQ(manager.patchPlan.size(), 1u);
    EXPECT_EQ(manager.patchPlan[0].name, "SORVANTA06002.zip");
    EXPECT_EQ(manager.patchCount, 1);
}

// A minor of 70000 invalidates the whole manifest, so none of the section's other fields are taken
// either, even though they are well formed.
TEST(ManifestFieldsTest, InvalidVersionChangesNothing) {
    GameFolder folder;
    folder.WriteManifest(VersionSection(6, 70000) +
                         "GAMECODE=BAD\r\nPATCHERVERSION=9\r\nEXE_SIZE=1\r\n" +
                         Existence("06001", "TRUE"));
    VersionManager manager;
    manager.gameFolder = folder.utf8();
    manager.clientVersion = 6000;

    EXPECT_FALSE(manager.ReadManifest());
    EXPECT_EQ(manager.planState, PLAN_INVALID);
    EXPECT_EQ(manager.serverVersion, 0u);
    EXPECT_EQ(manager.manifestPatcherVersion, 0u);
    EXPECT_EQ(manager.gameCode, "");
    EXPECT_EQ(manager.clientVersion, 6000u);
    // An unusable server version is a bad manifest, not a client that is ahead.
    EXPECT_FALSE(manager.clientAheadOfServer);
}

// The run tells the player and lets the file check bring the client to the server's build.
struct AheadCase {
    // Only whether the client counts as ahead of the server is checked here; the plan itself is
    // covered by ManifestPlanTest.
    const char* name;
    std::uint32_t client;
    std::string manifest;
    bool ahead;
};

void PrintTo(const AheadCase& c, std::ostream* os) { *os << c.name; }

class ClientAheadTest : public ::testing::TestWithParam<AheadCase> {};

// The flag is compared whatever ReadManifest returns, and a client found ahead must keep its own
// version rather than be lowered to the server's.
TEST_P(ClientAheadTest, IsToldApartFromABadManifest) {
    GameFolder folder;
    folder.WriteManifest(GetParam().manifest);
    VersionManager manager;
    manager.gameFolder = folder.utf8();
    manager.clientVersion = GetParam().client;

    // The result is ignored on purpose: both an ahead client and a bad manifest make the read
    // fail.
    manager.ReadManifest();

    EXPECT_EQ(manager.clientAheadOfServer, GetParam().ahead);
    if (GetParam().ahead) {
        EXPECT_EQ(manager.clientVersion, GetParam().client);
    }
}

// A client at 7000 is ahead of 6999 across a major boundary, an equal version is not, and no
// manifest the server side cannot describe (no section, minor over 999, above 80000) ever marks
// the client ahead, even at 90000.
INSTANTIATE_TEST_SUITE_P(
    Manifests, ClientAheadTest,
    ::testing::Values(AheadCase{"NewerClient", 6005, VersionSection(6, 3), true},
                      AheadCase{"NewerMajor", 7000, VersionSection(6, 999), true},
                      AheadCase{"SameVersion", 6003, VersionSection(6, 3), false},
                      AheadCase{"OlderClient", 6000, VersionSection(6, 3), false},
                      // Not a manifest at all (an error page, say): no server version to reach.
                      AheadCase{"NoVersionSection", 6000, "<html>busy</html>", false},
                      AheadCase{"MinorOutOfRange", 6000, VersionSection(5, 70000), false},
                      AheadCase{"ServerAboveLimit", 90000, VersionSection(81, 0), false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace svt
