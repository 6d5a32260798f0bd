// The patch run driven in-process: the player's timing (a close, a cancel or a click arriving
// in the middle of another step) reproduced through the fake window.
#include <gtest/gtest.h>

#include "workflow/extract_pass.h"
#include "tests/download/download_test_support.h"
#include "tests/workflow/patch_run_fixture.h"

namespace svt::test {
namespace {

constexpr char kCheckDone[] = "파일검사를 완료했습니다.";
constexpr char kCollecting[] = "비정상 데이터를 수집합니다.";
constexpr char kNoDamage[] = "이상이 없습니다";
constexpr char kRestart[] = "재시작";

std::vector<ZipItem> SmallArchive(const std::string& tag) {
    return {File("DATA/a.txt", "a" + tag), File("DATA/b.txt", "b" + tag),
            File("DATA/c.txt", "c" + tag), File("d.txt", "d" + tag)};
}

using PatchRunFlowTest = PatchRunTest;

TEST_F(PatchRunFlowTest, CurrentClientWithIntactFilesBecomesReady) {
    WriteFileBytes(Game(L"intact.txt"), "abc");
    PublishedSet set;
    set.packageLines = "\\intact.txt,3,0\r\n";
    Publish(set);
    StartRun();
    ASSERT_TRUE(RunUntilReady());
    EXPECT_EQ(window_.end, FakePatchWindow::End::kNone);
    EXPECT_TRUE(window_.questions.empty());
    EXPECT_EQ(window_.texts.status, kCheckDone);
}

TEST_F(PatchRunFlowTest, PatchAppliesArchivesStoresVersionAndBecomesReady) {
    PublishedSet set;
    set.serverVersion = 6003;
    set.archives[6002] = SmallArchive("2");
    set.archives[6003] = {File("DATA/a.txt", "a3")};
    set.packageLines = "";
    Publish(set);
    StartRun();
    ASSERT_TRUE(RunUntilReady());
    EXPECT_EQ(Stored(L"VERSION"), 6003u);
    EXPECT_EQ(ReadFileBytes(Game(L"DATA\\a.txt")), "a3");
    EXPECT_EQ(ReadFileBytes(Game(L"d.txt")), "d2");
    EXPECT_FALSE(FileExists(Game(L"SORVANTA06002.zip")));
    EXPECT_EQ(window_.end, FakePatchWindow::End::kNone);
}

// A patcher killed while writing left its stage files; the next run removes them and only them.
TEST_F(PatchRunFlowTest, StartRemovesStageFilesAKilledRunLeft) {
    CreateDirectoryW(Game(L"DATA").c_str(), nullptr);
    WriteFileBytes(Game(L"DATA\\~svt4242-7.tmp"), "half an entry");
    WriteFileBytes(Game(L"~svt4242-8.tmp"), "half a file");
    WriteFileBytes(Game(L"~svt-mine.tmp"), "not a stage file");
    PublishedSet set;
    set.packageLines = "";
    Publish(set);
    StartRun();
    ASSERT_TRUE(RunUntilReady());
    EXPECT_FALSE(FileExists(Game(L"DATA\\~svt4242-7.tmp")));
    EXPECT_FALSE(FileExists(Game(L"~svt4242-8.tmp")));
    EXPECT_TRUE(FileExists(Game(L"~svt-mine.tmp")));
    EXPECT_NE(LogText().find("removed 2 stage files"), std::string::npos) << LogText();
}

// What support reads after a run: its start, the plan, what was fetched and applied, the end.
TEST_F(PatchRunFlowTest, RunLogRecordsThePlanTheTransfersAndTheEnd) {
    PublishedSet set;
    set.serverVersion = 6002;
    set.archives[6002] = SmallArchive("2");
    set.packageLines = "";
    Publish(set);
    StartRun();
    ASSERT_TRUE(RunUntilReady());
    window_.Press(kIdStart);
    ASSERT_TRUE(window_.RunUntilEnd());
    const std::string log = LogText();
    for (const char* line : {"run start: game folder", "version 6001",
                             "plan: state 2, server 6002, patcher 1, "
                             "archives SORVANTA06002.zip",
                             "size of SORVANTA06002.zip: ",
                             "download of SORVANTA06002.zip to SORVANTA06002.zip started",
                             "transfer done: ", "applied SORVANTA06002.zip: complete",
                             "version 6002 stored", "file check: 0 to repair",
                             "closing with the game", "game started: Sorvanta.exe", "run end"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

TEST_F(PatchRunFlowTest, RunLogNamesTheFailureWithItsError) {
    Publish(PublishedSet{});
    Unserve(L"Update.ini");
    StartRun();
    ASSERT_TRUE(window_.RunUntilEnd());
    const std::string log = LogText();
    EXPECT_NE(log.find("fetch of Update.ini failed (Win32 error "), std::string::npos) << log;
    EXPECT_NE(log.find("run failed: "), std::string::npos) << log;
    EXPECT_NE(log.find("closing without the game"), std::string::npos) << log;
}

// A build whose patch server address is malformed reaches no server: the player learns the
// connection failed, and the log names the value.
TEST_F(PatchRunFlowTest, MalformedServerAddressEndsAtTheConnection) {
    StartRun(HttpTestHost() + "0000000");
    ASSERT_TRUE(window_.RunUntilEnd());
    EXPECT_EQ(window_.end, FakePatchWindow::End::kClosed);
    EXPECT_TRUE(window_.Asked("서버와의 연결을 실패했습니다"));
    EXPECT_TRUE(gameStarts_.empty());
    EXPECT_NE(LogText().find("server malformed: \"" + HttpTestHost() + "0000000\""),
              std::string::npos)
        << LogText();
}

// The publishing tool makes such a plan for a build without changes.
TEST_F(PatchRunFlowTest, PlanWithoutArchivesStoresVersionAndBecomesReady) {
    PublishedSet set;
    set.serverVersion = 6002;
    set.packageLines = "";
    Publish(set);
    StartRun();
    ASSERT_TRUE(RunUntilReady());
    EXPECT_EQ(Stored(L"VERSION"), 6002u);
    EXPECT_EQ(window_.end, FakePatchWindow::End::kNone);
}

struct RefusedPlanCase {
    const char* name;
    std::uint32_t clientVersion;
    std::uint32_t checkVersion;
};
void PrintTo(const RefusedPlanCase& c, std::ostream* os) { *os << c.name; }

class RefusedPlanTest : public PatchRunTest,
                        public ::testing::WithParamInterface<RefusedPlanCase> {};

// The player learns why the window closes, and the run's later steps still clean up.
TEST_P(RefusedPlanTest, TellsThePlayerCleansUpAndClosesWithoutTheGame) {
    SetNumber(L"VERSION", GetParam().clientVersion);
    WriteFileBytes(Game(L"old_patcher.exe"), "parked");
    PublishedSet set;
    set.serverVersion = 6002;
    set.checkVersion = GetParam().checkVersion;
    set.packageLines = "";
    Publish(set);
    StartRun();
    ASSERT_TRUE(window_.RunUntilEnd());
    EXPECT_EQ(window_.end, FakePatchWindow::End::kClosed);
    ASSERT_EQ(window_.questions.size(), 1u);
    EXPECT_FALSE(FileExists(Game(L"old_patcher.exe")));
    EXPECT_TRUE(gameStarts_.empty());
    EXPECT_EQ(Stored(L"VERSION"), GetParam().clientVersion);
}

INSTANTIATE_TEST_SUITE_P(Plans, RefusedPlanTest,
                         ::testing::Values(RefusedPlanCase{"ClientNewerThanServer", 6005, 6000},
                                           RefusedPlanCase{"ClientTooOld", 6001, 6002}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The file check ---------------------------------------------------------------------------

TEST_F(PatchRunFlowTest, ListedEmptyFileBecomesEmptyWithoutADownload) {
    WriteFileBytes(Game(L"empty.txt"), "not empty");
    PublishedSet set;
    set.packageLines = "\\empty.txt,0,0\r\n\\made.txt,0,0\r\n";
    Publish(set);
    StartRun();
    ASSERT_TRUE(RunUntilReady());
    EXPECT_EQ(window_.end, FakePatchWindow::End::kNone);
    EXPECT_TRUE(FileExists(Game(L"empty.txt")));
    EXPECT_EQ(ReadFileBytes(Game(L"empty.txt")), "");
    EXPECT_TRUE(FileExists(Game(L"made.txt")));
}

// A list that names devices or a folder is the operator's mistake: those lines are skipped and
// named in the log, and the check repairs what it can instead of failing on every start.
TEST_F(PatchRunFlowTest, ListLinesNamingDevicesOrFoldersAreSkipped) {
    ASSERT_TRUE(CreateDirectoryW(Game(L"DATA").c_str(), nullptr));
    WriteFileBytes(Game(L"DATA\\x.txt"), "damaged");
    PublishedSet set;
    set.packageLines =
        "\\CON,5,0\r\n\\NUL,0,0\r\n\\DATA\\aux.txt,5,0\r\n\\DATA,5,0\r\n"
        "\\DATA\\x.txt,4,0\r\n";
    set.packageFiles["DATA\\x.txt"] = "good";
    Publish(set);
    StartRun();
    ASSERT_TRUE(RunUntilReady());
    EXPECT_EQ(window_.end, FakePatchWindow::End::kNone);
    EXPECT_TRUE(window_.questions.empty());
    EXPECT_EQ(ReadFileBytes(Game(L"DATA\\x.txt")), "good");
    const std::string log = LogText();
    for (const char* line :
         {"file check: skipped \\CON: not a file name",
          "file check: skipped \\NUL: not a file name",
          "file check: skipped \\DATA\\aux.txt: not a file name",
          "file check: skipped \\DATA: a folder", "file check: 1 to repair", "repair complete"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    for (const char* asked : {"package\\CON", "package\\NUL", "package\\DATA:", "package\\DATA "})
        EXPECT_EQ(log.find(std::string("size of ") + asked), std::string::npos) << asked;
}

// A listed file that the server does not have cannot be repaired: the operator must fix the
// list, and the log says which file.
TEST_F(PatchRunFlowTest, ListedFileMissingOnTheServerEndsWithTheDownloadMessage) {
    PublishedSet set;
    set.packageLines = "\\DATA\\gone.txt,5,0\r\n";
    Publish(set);
    StartRun();
    ASSERT_TRUE(window_.RunUntilEnd());
    EXPECT_TRUE(window_.Asked("파일을 다운로드할 수 없습니다"));
    EXPECT_TRUE(gameStarts_.empty());
    EXPECT_NE(LogText().find("size of package\\DATA\\gone.txt unknown"), std::string::npos)
        << LogText();
}

TEST_F(PatchRunFlowTest, UserCheckWithoutTheListSaysItCouldNotCheck) {
    Publish(PublishedSet{});  // no list on the server
    StartRun();
    ASSERT_TRUE(RunUntilReady());
    window_.questions.clear();
    window_.Press(kIdFileCheck);
    ASSERT_TRUE(window_.RunUntil([this] { return !window_.questions.empty(); }));
    EXPECT_FALSE(window_.Asked(kNoDamage));
    EXPECT_TRUE(window_.Asked("파일 검사를 할 수 없습니다"));
}

// --- A player's timing -------------------------------------------------------------------------

// Auto-start switched on after the start, then a check that repairs: the player must restart.
TEST_F(PatchRunFlowTest, RepairAfterUserCheckClosesWithoutTheGameEvenWithAutoStart) {
    WriteFileBytes(Game(L"DATA\\x.txt"), "good");
    PublishedSet set;
    set.packageLines = "\\DATA\\x.txt,4,0\r\n";
    set.packageFiles["DATA\\x.txt"] = "good";
    Publish(set);
    StartRun();
    ASSERT_TRUE(RunUntilReady());
    WriteFileBytes(Game(L"DATA\\x.txt"), "damaged");
    window_.Press(kIdAutoStart);
    window_.Press(kIdFileCheck);
    ASSERT_TRUE(window_.RunUntilEnd());
    EXPECT_EQ(window_.end, FakePatchWindow::End::kClosed);
    EXPECT_EQ(ReadFileBytes(Game(L"DATA\\x.txt")), "good");
    EXPECT_TRUE(window_.Asked(kRestart));
    EXPECT_TRUE(gameStarts_.empty());
}

// The file check pressed while the archives download waits for the patch to end.
TEST_F(PatchRunFlowTest, FileCheckDuringPatchDownloadDoesNotRunMidPatch) {
    PublishedSet set;
    set.serverVersion = 6002;
    // Larger than one transfer chunk, so progress arrives before the end.
    set.archives[6002] = {File("big.bin", PatternBytes(3 << 20, 7)), File("d.txt", "d2")};
    set.packageLines = "";
    Publish(set);
    window_.onTransfer = [this](WPARAM) {
        if (!window_.ShowedStatus(ExtractionStatusLine("SORVANTA06002.zip")))
            run_->OnFileCheckCommand();
    };
    StartRun();
    ASSERT_TRUE(RunUntilReady());
    const auto& shown = window_.statuses;
    const auto extracting =
        std::find(shown.begin(), shown.end(), ExtractionStatusLine("SORVANTA06002.zip"));
    ASSERT_NE(extracting, shown.end());
    EXPECT_EQ(std::find(shown.begin(), extracting, kCollecting), extracting)
        << "the file check ran before the archive was applied";
    EXPECT_EQ(Stored(L"VERSION"), 6002u);
    EXPECT_EQ(ReadFileBytes(Game(L"d.txt")), "d2");
    EXPECT_EQ(window_.end, FakePatchWindow::End::kNone);
}

// "Yes" to the close question while an archive downloads: the transfer stops, nothing of the
// patch is left or applied, and the window closes without the game.
TEST_F(PatchRunFlowTest, CloseConfirmedDuringDownloadCancelsAndEndsWithoutTheGame) {
    PublishedSet set;
    set.serverVersion = 6002;
    set.archives[6002] = {File("big.bin", PatternBytes(3 << 20, 9)), File("d.txt", "d2")};
    set.packageLines = "";
    Publish(set);
    // Answered within the first progress notice: the transfer is certainly still the run's
    // current step (a posted click could arrive after the whole file has).
    bool pressed = false;
    window_.onTransfer = [&](WPARAM) {
        if (!pressed) run_->ConfirmClose();
        pressed = true;
    };
    StartRun();
    ASSERT_TRUE(window_.RunUntilEnd());
    EXPECT_EQ(window_.end, FakePatchWindow::End::kClosed);
    EXPECT_TRUE(gameStarts_.empty());
    EXPECT_EQ(Stored(L"VERSION"), 6001u);
    EXPECT_FALSE(FileExists(Game(L"d.txt")));
    EXPECT_FALSE(FileExists(Game(L"SORVANTA06002.zip")));
}

// "Yes" to the close question while the last archive is applied: the window closes once the
// archive is complete, and the game does not start.
TEST_F(PatchRunFlowTest, CloseConfirmedDuringExtractionEndsWithoutTheGame) {
    PublishedSet set;
    set.serverVersion = 6002;
    set.archives[6002] = SmallArchive("2");
    set.packageLines = "";
    Publish(set);
    bool pressed = false;
    window_.onDeliver = [&] {
        if (!pressed) window_.Press(kIdClose);
        pressed = true;
    };
    StartRun();
    ASSERT_TRUE(window_.RunUntilEnd());
    EXPECT_TRUE(pressed);
    EXPECT_EQ(window_.end, FakePatchWindow::End::kClosed);
    EXPECT_TRUE(gameStarts_.empty());
    // The archive was applied completely before the close took effect.
    EXPECT_EQ(ReadFileBytes(Game(L"d.txt")), "d2");
    EXPECT_FALSE(FileExists(Game(L"SORVANTA06002.zip")));
}

// "Yes" to the close question while the self-update unpacks the new patcher.
TEST_F(PatchRunFlowTest, CloseConfirmedDuringSelfUpdateWaitsForItsEnd) {
    WriteFileBytes(Game(L"patcher.exe"), "old patcher");
    PublishedSet set;
    set.patcherVersion = 2;
    set.patcherArchive = {File("patcher.exe", "new patcher"), File("patcher.dat", "1"),
                          File("patcher2.dat", "2")};
    Publish(set);
    bool pressed = false;
    window_.onDeliver = [&] {
        if (!pressed) window_.Press(kIdClose);
        pressed = true;
    };
    StartRun();
    ASSERT_TRUE(window_.RunUntilEnd());
    EXPECT_TRUE(pressed);
    EXPECT_EQ(ReadFileBytes(Game(L"patcher.exe")), "new patcher");
    EXPECT_EQ(Stored(L"PatcherVersion"), 2u);
    EXPECT_TRUE(gameStarts_.empty());
}

}  // namespace
}  // namespace svt::test
