// The patch run driven in-process: the player's timing (a close, a cancel or a click arriving
// in the middle of another step) reproduced through the fake window.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>

#include "framework/text.h"
#include "launch/message_table.h"
#include "workflow/archive_applier.h"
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
    run_.reset();  // the sweep runs beside the run; it has ended once the run is gone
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

// The end line tells how much memory the run took at most; this test process has some.
TEST_F(PatchRunFlowTest, RunLogEndsWithThePeakWorkingSet) {
    Publish(PublishedSet{});
    StartRun();
    ASSERT_TRUE(RunUntilReady());
    window_.Press(kIdStart);
    ASSERT_TRUE(window_.RunUntilEnd());
    const std::string log = LogText();
    const std::string marker = "run end: peak working set ";
    const std::size_t at = log.find(marker);
    ASSERT_NE(at, std::string::npos) << log;
    std::size_t digits = 0;
    const unsigned long long kb = std::stoull(log.substr(at + marker.size()), &digits);
    EXPECT_GT(kb, 0u) << log;
    EXPECT_EQ(log.substr(at + marker.size() + digits, 5), " KB\r\n") << log;
}

// The log names what actually went wrong, taken where it went wrong: the thread's last error
// is long overwritten by the time the run writes its line.
class LoggedCauseTest;

struct LoggedCauseCase {
    const char* name;
    // Publishes the case's patch set, spoilt as the case needs.
    void (*arrange)(LoggedCauseTest& test, PublishedSet& set);
    std::string mode;  // the test server's fault mode for every request
    std::string host;  // empty: the test server
    std::string line;  // expected in the log
    bool runFailedLine;
};
void PrintTo(const LoggedCauseCase& c, std::ostream* os) { *os << c.name; }

class LoggedCauseTest : public PatchRunTest, public ::testing::WithParamInterface<LoggedCauseCase> {
  public:
    using PatchRunTest::Publish;
    using PatchRunTest::Unserve;
};

TEST_P(LoggedCauseTest, RunLogNamesTheCauseOfTheFailure) {
    const LoggedCauseCase& c = GetParam();
    PublishedSet set;
    set.packageLines = "";
    c.arrange(*this, set);
    serverMode_ = c.mode;
    StartRun(c.host.empty() ? std::nullopt : std::optional<std::string>(c.host));
    // A run without the file check list still becomes ready.
    ASSERT_TRUE(window_.RunUntil([this] { return window_.ButtonEnabled(kIdStart); }));
    const std::string log = LogText();
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
    // A number from some earlier call would only mislead.
    EXPECT_EQ(log.find("(Win32 error "), std::string::npos) << log;
    if (c.runFailedLine) {
        EXPECT_NE(log.find("run failed: "), std::string::npos) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Causes, LoggedCauseTest,
    ::testing::Values(
        LoggedCauseCase{"ManifestMissing",
                        [](LoggedCauseTest& t, PublishedSet& set) {
                            t.Publish(set);
                            t.Unserve(L"Update.ini");
                        },
                        "", "", "fetch of Update.ini failed: the server answered HTTP 404", true},
        LoggedCauseCase{"ListMissing",
                        [](LoggedCauseTest& t, PublishedSet& set) {
                            set.packageLines.reset();
                            t.Publish(set);
                        },
                        "", "",
                        "file check: the list could not be fetched: the server answered HTTP 404",
                        false},
        LoggedCauseCase{
            "RepairFileMissing",
            [](LoggedCauseTest& t, PublishedSet& set) {
                set.packageLines = "\\DATA\\gone.txt,5,0\r\n";
                t.Publish(set);
            },
            "", "",
            "download of package\\DATA\\gone.txt could not start: the server answered HTTP 404",
            false},
        LoggedCauseCase{"ArchiveMissing",
                        [](LoggedCauseTest& t, PublishedSet& set) {
                            set.serverVersion = 6002;
                            set.archives[6002] = {File("d.txt", "d2")};
                            t.Publish(set);
                            t.Unserve(L"SORVANTA06002.zip");
                        },
                        "", "", "size of SORVANTA06002.zip unknown: the server answered HTTP 404",
                        true},
        LoggedCauseCase{
            "RedirectLoop", [](LoggedCauseTest& t, PublishedSet& set) { t.Publish(set); },
            "loop/logged-cause/", "", "fetch of Update.ini failed: too many redirects", true},
        // Nothing listens on port 1.
        LoggedCauseCase{"ServerRefuses",
                        [](LoggedCauseTest& t, PublishedSet& set) { t.Publish(set); }, "",
                        "127.0.0.1:1",
                        "fetch of Update.ini failed: WinINet error 12029 (cannot connect)", true}),
    [](const auto& info) { return std::string(info.param.name); });

// An archive of many entries moves the bars while it is applied instead of resting at the end
// of the download.
TEST_F(PatchRunFlowTest, ApplyingMovesTheOverallBarUpToFull) {
    std::vector<ZipItem> many;
    for (int i = 0; i < 400; ++i) many.push_back(File("DATA/f" + std::to_string(i) + ".txt", "x"));
    PublishedSet set;
    set.serverVersion = 6003;
    set.archives[6002] = many;
    set.archives[6003] = SmallArchive("3");
    set.packageLines = "";
    Publish(set);
    StartRun();
    ASSERT_TRUE(RunUntilReady());
    std::vector<int> positions;
    for (const auto& shown : window_.barsShown) {
        if (shown.id != kIdOverallBar ||
            shown.status.find(kTextExtractingAfterName) == std::string::npos)
            continue;
        EXPECT_EQ(shown.bar.upper, 1000);
        positions.push_back(shown.bar.position);
    }
    ASSERT_GE(positions.size(), 20u);
    EXPECT_LT(positions.front(), 100);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(positions.back(), 1000);
    EXPECT_EQ(ReadFileBytes(Game(L"DATA\\f399.txt")), "x");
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
    const char* message;
    // Served in place of the published manifest when set.
    const char* manifest = nullptr;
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
    if (GetParam().manifest) ServeFile(L"Update.ini", GetParam().manifest);
    StartRun();
    ASSERT_TRUE(window_.RunUntilEnd());
    EXPECT_EQ(window_.end, FakePatchWindow::End::kClosed);
    ASSERT_EQ(window_.questions.size(), 1u);
    EXPECT_EQ(window_.questions[0].text, GetParam().message);
    EXPECT_FALSE(FileExists(Game(L"old_patcher.exe")));
    EXPECT_TRUE(gameStarts_.empty());
    EXPECT_EQ(Stored(L"VERSION"), GetParam().clientVersion);
    EXPECT_FALSE(FileExists(Game(L"VERSION.CFG")));
}

INSTANTIATE_TEST_SUITE_P(
    Plans, RefusedPlanTest,
    ::testing::Values(
        // Above the client's version, but not a version at all: nothing to bring the client to.
        RefusedPlanCase{"ServerMinorOutOfRange", 6005, 6000, kTextInvalidPlan,
                        "[VERSION]\r\nMAJORVERSION=6\r\nMINORVERSION=1000\r\n"
                        "CHECKVERSION=6000\r\nPATCHERVERSION=1\r\n"},
        RefusedPlanCase{"ServerWithoutVersion", 6005, 6000, kTextInvalidPlan, "[OTHER]\r\n"},
        RefusedPlanCase{"ClientTooOld", 6001, 6002, kTextTooOld}),
    [](const auto& info) { return std::string(info.param.name); });

// --- A client ahead of the server ------------------------------------------------------------

struct ClientAheadCase {
    const char* name;
    const char* localFile;  // x.txt in the game folder; the server lists "good"
};
void PrintTo(const ClientAheadCase& c, std::ostream* os) { *os << c.name; }

class ClientAheadRunTest : public PatchRunTest,
                           public ::testing::WithParamInterface<ClientAheadCase> {
  protected:
    void SetUp() override {
        PatchRunTest::SetUp();
        SetNumber(L"VERSION", 6005);
        WriteFileBytes(Game(L"VERSION.CFG"), "6005");
    }
    // The server is at 6002 with one listed file.
    void PublishServer(bool withList) {
        PublishedSet set;
        set.serverVersion = 6002;
        if (withList) set.packageLines = "\\x.txt,4,0\r\n";
        set.packageFiles["x.txt"] = "good";
        Publish(set);
    }
};

// Whether or not a file needed a repair, the client ends at the server's build and version.
TEST_P(ClientAheadRunTest, FileCheckBringsItToTheServersVersion) {
    WriteFileBytes(Game(L"x.txt"), GetParam().localFile);
    PublishServer(true);
    StartRun();
    ASSERT_TRUE(RunUntilReady());
    EXPECT_EQ(window_.end, FakePatchWindow::End::kNone);
    ASSERT_EQ(window_.questions.size(), 1u);
    EXPECT_EQ(window_.questions[0].text, kTextClientAhead);
    EXPECT_EQ(ReadFileBytes(Game(L"x.txt")), "good");
    EXPECT_EQ(Stored(L"VERSION"), 6002u);
    EXPECT_EQ(ReadFileBytes(Game(L"VERSION.CFG")), "6002");
    // Sizes alone cannot tell another build's file of the same size from the server's.
    EXPECT_NE(LogText().find("only sizes could be compared"), std::string::npos) << LogText();
    window_.Press(kIdStart);
    ASSERT_TRUE(window_.RunUntilEnd());
    EXPECT_EQ(gameStarts_.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, ClientAheadRunTest,
                         ::testing::Values(ClientAheadCase{"Damaged", "damaged"},
                                           ClientAheadCase{"Intact", "good"}),
                         [](const auto& info) { return std::string(info.param.name); });

using ClientAheadRunFailureTest = ClientAheadRunTest;

TEST_F(ClientAheadRunFailureTest, WithoutTheListKeepsItsVersionAndEndsWithoutTheGame) {
    WriteFileBytes(Game(L"x.txt"), "damaged");
    PublishServer(false);
    StartRun();
    ASSERT_TRUE(window_.RunUntilEnd());
    EXPECT_EQ(window_.end, FakePatchWindow::End::kClosed);
    ASSERT_EQ(window_.questions.size(), 2u);
    EXPECT_EQ(window_.questions[0].text, kTextClientAhead);
    EXPECT_EQ(window_.questions[1].text, kTextCheckImpossible);
    EXPECT_EQ(Stored(L"VERSION"), 6005u);
    EXPECT_EQ(ReadFileBytes(Game(L"VERSION.CFG")), "6005");
    EXPECT_TRUE(gameStarts_.empty());
}

TEST_F(ClientAheadRunFailureTest, RepairThatCannotBeFetchedKeepsItsVersion) {
    WriteFileBytes(Game(L"x.txt"), "damaged");
    PublishServer(true);
    Unserve(L"package\\x.txt");
    StartRun();
    ASSERT_TRUE(window_.RunUntilEnd());
    EXPECT_NE(window_.end, FakePatchWindow::End::kNone);
    EXPECT_TRUE(window_.Asked(std::string(Message(kMsgDownloadFailed))));
    EXPECT_EQ(Stored(L"VERSION"), 6005u);
    EXPECT_EQ(ReadFileBytes(Game(L"VERSION.CFG")), "6005");
    EXPECT_TRUE(gameStarts_.empty());
}

// --- Which message a failure shows -------------------------------------------------------------

class FailedPatchTest;

struct FailedPatchCase {
    const char* name;
    // Spoils the published archive SORVANTA06002.zip.
    void (*spoil)(FailedPatchTest& test);
    int message;
    FakePatchWindow::End end;
};
void PrintTo(const FailedPatchCase& c, std::ostream* os) { *os << c.name; }

class FailedPatchTest : public PatchRunTest, public ::testing::WithParamInterface<FailedPatchCase> {
  public:
    std::wstring ArchivePath() const {
        return ServedPath(Widen(name_) + L"\\svtpatch\\sorvanta\\SORVANTA06002.zip");
    }
    void ServeArchive(const std::string& bytes) { ServeFile(L"SORVANTA06002.zip", bytes); }
    void ServeArchive(const std::vector<ZipItem>& items) {
        ASSERT_TRUE(WriteZip(ArchivePath(), items));
    }
    void UnserveArchive() { Unserve(L"SORVANTA06002.zip"); }
};

TEST_P(FailedPatchTest, ShowsTheMessageThatFitsAndStoresNoVersion) {
    PublishedSet set;
    set.serverVersion = 6002;
    set.archives[6002] = SmallArchive("2");
    set.packageLines = "";
    Publish(set);
    GetParam().spoil(*this);
    StartRun();
    ASSERT_TRUE(window_.RunUntilEnd());
    EXPECT_EQ(window_.end, GetParam().end);
    ASSERT_EQ(window_.questions.size(), 1u);
    EXPECT_EQ(window_.questions[0].text, Message(GetParam().message));
    EXPECT_EQ(Stored(L"VERSION"), 6001u);
    EXPECT_FALSE(FileExists(Game(L"VERSION.CFG")));
    EXPECT_TRUE(gameStarts_.empty());
    EXPECT_FALSE(FileExists(Game(L"SORVANTA06002.zip")));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedPatchTest,
    ::testing::Values(
        // A web server's error page in place of the archive.
        FailedPatchCase{"PageServedAsArchive",
                        [](FailedPatchTest& t) {
                            t.ServeArchive("<html><body>503 Service Unavailable</body></html>");
                        },
                        kMsgArchiveOpenFailed, FakePatchWindow::End::kClosed},
        // Its directory at the end is missing.
        FailedPatchCase{"ArchiveCutShort",
                        [](FailedPatchTest& t) {
                            t.ServeArchive(
                                std::vector<ZipItem>{File("a.txt", PatternBytes(8192, 3))});
                            t.ServeArchive(ReadFileBytes(t.ArchivePath()).substr(0, 4000));
                        },
                        kMsgArchiveOpenFailed, FakePatchWindow::End::kClosed},
        FailedPatchCase{"EntryFailsItsCrc",
                        [](FailedPatchTest& t) {
                            ZipItem damaged = File("d.txt", "d2");
                            damaged.claimedCrc = 0x12345678;
                            t.ServeArchive(std::vector<ZipItem>{File("a.txt", "a2"), damaged});
                        },
                        kMsgArchiveOpenFailed, FakePatchWindow::End::kClosed},
        // The server does not have it: its size cannot be known, and the patcher ends at once.
        FailedPatchCase{"ArchiveNotOnTheServer", [](FailedPatchTest& t) { t.UnserveArchive(); },
                        kMsgDownloadFailed, FakePatchWindow::End::kExit}),
    [](const auto& info) { return std::string(info.param.name); });

// --- An install the registry does not lead to ---------------------------------------------------

// Every value of a registry key, by name: type and bytes.
std::map<std::wstring, std::pair<DWORD, std::string>> KeyValues(const std::wstring& path) {
    std::map<std::wstring, std::pair<DWORD, std::string>> values;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return values;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256, type = 0;
        BYTE data[1024];
        DWORD size = sizeof data;
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS)
            break;
        values[name] = {type, std::string(reinterpret_cast<char*>(data), size)};
    }
    RegCloseKey(key);
    return values;
}

// The names and sizes of every file and folder below `folder`; non-recursive with `deep` false.
std::map<std::wstring, std::uint64_t> FolderListing(const std::wstring& folder, bool deep = true) {
    std::map<std::wstring, std::uint64_t> listing;
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return listing;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        const bool isFolder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        listing[name] =
            isFolder ? 0 : (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
        if (isFolder && deep)
            for (const auto& [inner, size] : FolderListing(folder + L"\\" + name))
                listing[name + L"\\" + inner] = size;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return listing;
}

struct MissingInstallCase {
    const char* name;
    std::wstring path;  // '#' stands for the folder the patcher was started in
};
void PrintTo(const MissingInstallCase& c, std::ostream* os) { *os << c.name; }

class MissingInstallTest : public PatchRunTest,
                           public ::testing::WithParamInterface<MissingInstallCase> {
  protected:
    // The patcher starts in a folder of its own that holds a "game" folder, so that a relative
    // PATH would find one there, and a thumbnail cache the extraction pass deletes.
    void SetUp() override {
        PatchRunTest::SetUp();
        CreateDirectoryW((start_ / L"game").c_str(), nullptr);
        WriteFileBytes(start_ / L"thumbs.db", "cache");
        ASSERT_TRUE(SetCurrentDirectoryW(start_.path().c_str()));
        std::wstring path = GetParam().path;
        if (const size_t at = path.find(L'#'); at != std::wstring::npos)
            path.replace(at, 1, start_.path());
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key_.c_str(), L"PATH", REG_SZ, path.c_str(),
                                  static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
        // Loading the state would write these two back with their defaults.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, key_.c_str(), L"PatcherVersion");
        RegDeleteKeyValueW(HKEY_CURRENT_USER, key_.c_str(), L"AUTOSTART");
    }

    TempDir start_;
};

// A run that went on would patch, check files, make the shortcut and start the game.
TEST_P(MissingInstallTest, AsksForAReinstallAndWritesNothing) {
    PublishedSet set;
    set.serverVersion = 6002;
    set.archives[6002] = SmallArchive("2");
    set.packageLines = "\\x.txt,4,0\r\n";
    set.packageFiles["x.txt"] = "good";
    Publish(set);
    const std::wstring root = start_.path().substr(0, 3);
    const auto registry = KeyValues(key_);
    const auto started = FolderListing(start_.path());
    const auto rootBefore = FolderListing(root, false);

    StartRun();
    ASSERT_TRUE(window_.RunUntilEnd());
    EXPECT_EQ(window_.end, FakePatchWindow::End::kClosed);
    ASSERT_EQ(window_.questions.size(), 1u);
    EXPECT_EQ(window_.questions[0].text, kTextTooOld);
    EXPECT_TRUE(gameStarts_.empty());
    EXPECT_EQ(KeyValues(key_), registry);
    EXPECT_EQ(FolderListing(start_.path()), started);
    EXPECT_EQ(FolderListing(root, false), rootBefore);
    EXPECT_TRUE(FolderListing(game_.path()).empty()) << "the desktop shortcut was made";
    // The settings command finds no folder to write Config.ini into.
    EXPECT_EQ(run_->GameFolder(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Paths, MissingInstallTest,
    ::testing::Values(MissingInstallCase{"NoFolderBeforeTheName", L"\\Sorvanta.exe"},
                      MissingInstallCase{"RelativeFolder", L"game\\Sorvanta.exe"},
                      MissingInstallCase{"FolderMissing", L"#\\gone\\Sorvanta.exe"}),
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
    EXPECT_NE(LogText().find("download of package\\DATA\\gone.txt could not start"),
              std::string::npos)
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
// patch is applied, and the window closes without the game.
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
    // The last piece may have been written before the cancel reached the transfer: an archive
    // that arrived whole stays for the next run, and only whole.
    if (FileExists(Game(L"SORVANTA06002.zip"))) {
        EXPECT_EQ(ReadFileBytes(Game(L"SORVANTA06002.zip")), Published("SORVANTA06002.zip"));
    }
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

// --- Applying while the next archive downloads -------------------------------------------------

// The server holds the body of every file above this size until the case lets it go, so a case
// decides what has arrived when.
constexpr std::size_t kHeldAbove = 1 << 20;

std::string DownloadLine(const std::string& archive) {
    return "[" + archive + kTextDownloadingFileAfterName;
}

std::vector<ZipItem> ManyEntries(int count) {
    std::vector<ZipItem> items;
    for (int i = 0; i < count; ++i)
        items.push_back(File("DATA/m" + std::to_string(i) + ".txt", "entry " + std::to_string(i)));
    return items;
}

// Held back by the server: the run cannot have it before the case releases it.
std::vector<ZipItem> HeldArchive() {
    return {File("big.bin", PatternBytes(2 << 20, 4)), File("DATA/a.txt", "a3")};
}

class ApplyWhileDownloadingTest : public PatchRunTest {
  protected:
    void SetUp() override {
        PatchRunTest::SetUp();
        serverMode_ = "hold/" + name_ + "/" + std::to_string(kHeldAbove) + "/";
    }
    void TearDown() override {
        HttpTestGet("drop/" + name_);
        PatchRunTest::TearDown();
    }
    void Release() { ASSERT_TRUE(HttpTestGet("release/" + name_)); }
    void Drop() { ASSERT_TRUE(HttpTestGet("drop/" + name_)); }

    // Every file an archive writes (all of them below DATA) is either missing or whole, and no
    // stage of an entry is left. (A cancelled transfer's stage beside the archive is its own.)
    void ExpectNothingHalfWritten(const std::vector<ZipItem>& archive) {
        for (const ZipItem& item : archive) {
            const std::wstring path = Game(Widen(item.name));
            if (FileExists(path)) {
                EXPECT_EQ(ReadFileBytes(path), item.data) << item.name;
            }
        }
        for (const auto& [name, size] : FolderListing(Game(L"DATA")))
            EXPECT_EQ(name.find(L"~svt"), std::wstring::npos) << Narrow(name);
    }

    // The first archive was either applied whole, and its step recorded at once, or it stays
    // whole for the next run (unless it was damaged); nothing of the second is there.
    void ExpectOnlyTheFirstStep(bool firstDamaged) {
        const std::string first =
            ReadFileBytes(ServedPath(Widen(name_) + L"\\svtpatch\\sorvanta\\SORVANTA06002.zip"));
        if (LogText().find("applied SORVANTA06002.zip: complete") != std::string::npos) {
            EXPECT_EQ(Stored(L"VERSION"), 6002u);
            EXPECT_EQ(ReadFileBytes(Game(L"VERSION.CFG")), "6002");
            EXPECT_FALSE(FileExists(Game(L"SORVANTA06002.zip")));
        } else {
            EXPECT_EQ(Stored(L"VERSION"), 6001u);
            EXPECT_FALSE(FileExists(Game(L"VERSION.CFG")));
            if (firstDamaged)
                EXPECT_FALSE(FileExists(Game(L"SORVANTA06002.zip")));
            else
                EXPECT_EQ(ReadFileBytes(Game(L"SORVANTA06002.zip")), first);
        }
        EXPECT_FALSE(FileExists(Game(L"SORVANTA06003.zip")));
        // The later archive was not applied.
        EXPECT_FALSE(FileExists(Game(L"big.bin")));
        EXPECT_TRUE(gameStarts_.empty());
    }
};

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The first archive is applied completely while the second is still on its way; the second is
// applied after it, so a file both of them carry ends as the second has it.
TEST_F(ApplyWhileDownloadingTest, ArrivedArchiveIsAppliedBeforeTheNextArrivesInPlanOrder) {
    PublishedSet set;
    set.serverVersion = 6003;
    set.archives[6002] = SmallArchive("2");
    set.archives[6003] = HeldArchive();
    set.packageLines = "";
    Publish(set);
    std::string logAtFirstApplied;
    window_.onApply = [&](WPARAM code) {
        if (code != APPLY_DONE || !logAtFirstApplied.empty()) return;
        logAtFirstApplied = LogText();
        Release();
    };
    StartRun();
    ASSERT_TRUE(RunUntilReady());

    EXPECT_NE(logAtFirstApplied.find("applied SORVANTA06002.zip: complete"), std::string::npos)
        << logAtFirstApplied;
    EXPECT_EQ(Occurrences(logAtFirstApplied, "transfer done"), 1u) << logAtFirstApplied;
    EXPECT_EQ(logAtFirstApplied.find("applied SORVANTA06003.zip"), std::string::npos);
    EXPECT_EQ(logAtFirstApplied.find("version 6003 stored"), std::string::npos);
    const std::string log = LogText();
    EXPECT_LT(log.find("applied SORVANTA06002.zip: complete"),
              log.find("applied SORVANTA06003.zip: complete"))
        << log;

    EXPECT_EQ(ReadFileBytes(Game(L"DATA\\a.txt")), "a3");
    EXPECT_EQ(ReadFileBytes(Game(L"DATA\\b.txt")), "b2");
    EXPECT_EQ(ReadFileBytes(Game(L"big.bin")), PatternBytes(2 << 20, 4));
    EXPECT_EQ(Stored(L"VERSION"), 6003u);
    EXPECT_FALSE(FileExists(Game(L"SORVANTA06002.zip")));
    EXPECT_FALSE(FileExists(Game(L"SORVANTA06003.zip")));

    // The texts tell which archive is applied, and then which one still downloads.
    const auto& shown = window_.statuses;
    const auto applyingFirst =
        std::find(shown.begin(), shown.end(), ExtractionStatusLine("SORVANTA06002.zip"));
    ASSERT_NE(applyingFirst, shown.end());
    const auto downloadingSecond =
        std::find(applyingFirst, shown.end(), DownloadLine("SORVANTA06003.zip"));
    ASSERT_NE(downloadingSecond, shown.end());
    EXPECT_NE(std::find(downloadingSecond, shown.end(), ExtractionStatusLine("SORVANTA06003.zip")),
              shown.end());
}

struct OverlapFailureCase {
    const char* name;
    std::vector<ZipItem> first;  // SORVANTA06002.zip
    // What happens to the held second archive once the first one's applying begins.
    bool dropSecond;
    int message;
};
void PrintTo(const OverlapFailureCase& c, std::ostream* os) { *os << c.name; }

class OverlapFailureTest : public ApplyWhileDownloadingTest,
                           public ::testing::WithParamInterface<OverlapFailureCase> {};

ZipItem DamagedEntry() {
    ZipItem damaged = File("DATA/d.txt", "d2");
    damaged.claimedCrc = 0x12345678;
    return damaged;
}

// One archive fails while the other is on the way: the run ends with the message of its cause,
// no version beyond a step applied whole is recorded, the later archive is not applied.
TEST_P(OverlapFailureTest, EndsWithItsMessageAndAppliesNothingLater) {
    PublishedSet set;
    set.serverVersion = 6003;
    set.archives[6002] = GetParam().first;
    set.archives[6003] = HeldArchive();
    set.packageLines = "";
    Publish(set);
    bool dropped = false;
    window_.onApply = [&](WPARAM code) {
        if (code != APPLY_BEGIN || dropped || !GetParam().dropSecond) return;
        dropped = true;
        Drop();
    };
    StartRun();
    ASSERT_TRUE(window_.RunUntilEnd());
    EXPECT_EQ(window_.end, FakePatchWindow::End::kClosed);
    ASSERT_EQ(window_.questions.size(), 1u);
    EXPECT_EQ(window_.questions[0].text, Message(GetParam().message));
    ExpectOnlyTheFirstStep(!GetParam().dropSecond);
    ExpectNothingHalfWritten(GetParam().first);
    EXPECT_EQ(ReadFileBytes(Game(L"DATA\\a.txt")).find("a3"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, OverlapFailureTest,
    ::testing::Values(OverlapFailureCase{"DamagedArchiveWhileTheNextDownloads",
                                         {File("DATA/a.txt", "a2"), DamagedEntry()},
                                         false,
                                         kMsgArchiveOpenFailed},
                      OverlapFailureCase{"NextDownloadFailsWhileOneIsApplied", ManyEntries(600),
                                         true, kMsgDownloadFailed}),
    [](const auto& info) { return std::string(info.param.name); });

// "Yes" to the close question while an archive is applied: the applier stops at an entry
// boundary, the closing sequence runs after it, and nothing of the patch is recorded as a version
// unless the archive was applied whole; an archive not applied whole stays for the next run.
TEST_F(ApplyWhileDownloadingTest, CloseConfirmedDuringExtractionEndsWithoutTheGame) {
    const std::vector<ZipItem> first = ManyEntries(1500);
    PublishedSet set;
    set.serverVersion = 6003;
    set.archives[6002] = first;
    set.archives[6003] = HeldArchive();
    set.packageLines = "";
    Publish(set);
    bool pressed = false;
    window_.onApply = [&](WPARAM code) {
        if (code != APPLY_BEGIN || pressed) return;
        pressed = true;
        run_->ConfirmClose();
    };
    StartRun();
    ASSERT_TRUE(window_.RunUntilEnd());
    EXPECT_TRUE(pressed);
    EXPECT_EQ(window_.end, FakePatchWindow::End::kClosed);
    EXPECT_EQ(window_.questions.size(), 1u);
    ExpectOnlyTheFirstStep(false);
    ExpectNothingHalfWritten(first);
    const std::string log = LogText();
    const std::size_t applied = log.find("applied SORVANTA06002.zip");
    ASSERT_NE(applied, std::string::npos) << log;
    EXPECT_LT(applied, log.find("closing without the game")) << log;
}

}  // namespace
}  // namespace svt::test
