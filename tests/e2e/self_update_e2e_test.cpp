// The patcher replacing itself when the server names a newer one.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/text.h"
#include "tests/e2e/e2e_cases.h"

namespace svt::e2e {
namespace {

// Both texts are compared whole against the message boxes: kReplaced after the patcher replaced
// itself, kTooOldPatcher when the replacement could not be made.
const char kReplaced[] = "patcher를 다운로드하였습니다.\n홈페이지에서 다시 실행하십시오.";
const char kTooOldPatcher[] = "patcher 버전이 낮습니다.";

// The served patcher archives hold the patcher of this build.
std::string NewPatcherBytes() { return test::ReadFileBytes(test::BuildPath(L"app\\patcher.exe")); }

// The manifest value is set once `served` is built and lasts as long as the fixture, so every run
// in every test here, a second run included, sees a served patcher version of 2 against the
// client's 1.
class SelfUpdateTest : public ::testing::Test {
  protected:
    SelfUpdateTest() { served.SetManifestValue(L"VERSION", L"PATCHERVERSION", L"2"); }
    ServedTreeChange served;
};

TEST_F(SelfUpdateTest, NewerPatcherIsFetchedAndTheRunEndsWithoutGameArchives) {
    InstalledClient client(L"6001", 6001, 1);
    const std::string oldBytes = test::ReadFileBytes(client / L"patcher.exe");
    // The appended text makes the installed bytes differ from the new build's, so the equality
    // check below can only pass if the file was replaced.
    test::WriteFileBytes(client / L"patcher.exe", oldBytes + "old build");  // tell old from new

    const RunResult result = RunToEnd(client, kTicket);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(result.messages, std::vector<std::string>{kReplaced});
    EXPECT_EQ(client.Registry().patcherVersion, 2u);
    // Patcher version 2 but game version still 6001: the run ends after replacing itself, before
    // any game archive.
    EXPECT_EQ(client.Registry().version, 6001u);
    EXPECT_TRUE(test::FileExists(client / L"old_patcher.exe"));
    EXPECT_EQ(test::ReadFileBytes(client / L"patcher.exe"), NewPatcherBytes());
    EXPECT_FALSE(HasArchives(client));
    EXPECT_FALSE(test::FileExists(client / L"patcher.zip"));
    EXPECT_FALSE(GameStartRecord(client, 1s).has_value());

    // The next start, now current, removes the leftovers and patches as usual.
    const RunResult next = RunToEnd(client, kTicket);
    EXPECT_EQ(next.exitCode, 0u);
    EXPECT_TRUE(next.messages.empty());
    EXPECT_FALSE(test::FileExists(client / L"old_patcher.exe"));
    EXPECT_EQ(client.Registry().version, 6003u);
    EXPECT_TRUE(GameStartRecord(client).has_value());
}

// Under kVexorTicket the patcher runs as patch4st.exe; the log shows it asked for patch4st.zip and
// never patcher.zip, and the new bytes land under the renamed name.
TEST_F(SelfUpdateTest, VexorChannelReplacesItsOwnExecutable) {
    InstalledClient client(L"6003", 6003, 1);
    MoveFileW((client / L"patcher.exe").c_str(), (client / L"patch4st.exe").c_str());
    const ServerLog log;
    const RunResult result = RunToEnd(client, kVexorTicket, L"patch4st.exe");
    EXPECT_EQ(result.messages, std::vector<std::string>{kReplaced});
    EXPECT_EQ(test::ReadFileBytes(client / L"patch4st.exe"), NewPatcherBytes());
    EXPECT_TRUE(test::FileExists(client / L"old_patcher.exe"));
    EXPECT_FALSE(test::FileExists(client / L"patcher.exe"));
    const auto requests = log.Requests();
    EXPECT_NE(std::find(requests.begin(), requests.end(), "patcher/patch4st.zip"), requests.end());
    EXPECT_EQ(std::find(requests.begin(), requests.end(), "patcher/patcher.zip"), requests.end());
}

TEST_F(SelfUpdateTest, ArchiveMissingOnTheServerKeepsTheOldPatcher) {
    served.Remove(L"patcher\\patcher.zip");
    InstalledClient client(L"6003", 6003, 1);
    const RunResult result = RunToEnd(client, kTicket);
    EXPECT_EQ(result.messages, std::vector<std::string>{kTooOldPatcher});
    EXPECT_TRUE(test::FileExists(client / L"patcher.exe"));
    EXPECT_FALSE(test::FileExists(client / L"old_patcher.exe"));
    EXPECT_EQ(client.Registry().patcherVersion, 1u);
    EXPECT_FALSE(GameStartRecord(client, 1s).has_value());
}

TEST_F(SelfUpdateTest, DamagedArchiveStoresNothingAndPutsTheOldPatcherBack) {
    // The data opens with the ZIP local-header signature but holds nothing an archive needs after
    // it, so it looks like an archive only until it is read.
    served.Replace(L"patcher\\patcher.zip", "PK\x03\x04 this is not a whole archive");
    InstalledClient client(L"6003", 6003, 1);
    const std::string oldBytes = test::ReadFileBytes(client / L"patcher.exe");
    const RunResult result = RunToEnd(client, kTicket);
    EXPECT_EQ(result.messages, std::vector<std::string>{kTooOldPatcher});
    EXPECT_EQ(test::ReadFileBytes(client / L"patcher.exe"), oldBytes);
    EXPECT_FALSE(test::FileExists(client / L"old_patcher.exe"));
    EXPECT_EQ(client.Registry().patcherVersion, 1u);
}

}  // namespace
}  // namespace svt::e2e
