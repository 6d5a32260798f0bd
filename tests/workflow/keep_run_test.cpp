// What a run that ends early leaves for the next one: the steps it applied are recorded, the
// archives that arrived stay and are used after a check, and what no plan can use is removed.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "download/transfer_notify.h"
#include "framework/text.h"
#include "launch/message_table.h"
#include "tests/download/download_test_support.h"
#include "tests/workflow/patch_run_fixture.h"
#include "workflow/archive_applier.h"
#include "workflow/kept_archives.h"

namespace svt::test {
namespace {

// Larger than the small archives, smaller than the large one: the server holds only its body.
constexpr int kHoldLimit = 100000;

class KeepRunTest : public PatchRunTest {
  protected:
    void SetUp() override {
        PatchRunTest::SetUp();
        // A known start: this thread asks for nothing (Wine starts with "system required").
        SetThreadExecutionState(ES_CONTINUOUS);
    }
    // How often the server was asked for this file's body under `key`.
    int Gets(const std::string& key, const std::string& file) const {
        return std::stoi("0" + HttpTestBody("hits/" + key + "~" + file));
    }
    // A run after the one before: its log is read alone.
    void Restart(const std::string& mode) {
        run_.reset();
        for (const std::wstring& entry : FolderEntries(logs_.path()))
            DeleteFileW((logs_ / entry).c_str());
        window_.questions.clear();
        window_.statuses.clear();
        window_.end = FakePatchWindow::End::kNone;
        serverMode_ = mode;
        StartRun();
    }
    // The files a run leaves when it applies `set` to the untouched client without a break.
    static std::map<std::string, std::string> FilesOf(const PublishedSet& set) {
        std::map<std::string, std::string> files;
        for (const auto& [version, items] : set.archives)
            for (const ZipItem& item : items) files[item.name] = item.data;
        return files;
    }
    void ExpectFiles(const std::map<std::string, std::string>& files) {
        for (const auto& [name, bytes] : files) {
            std::wstring path = Widen(name);
            for (wchar_t& c : path)
                if (c == L'/') c = L'\\';
            EXPECT_EQ(ReadFileBytes(Game(path)), bytes) << name;
        }
    }
    std::string Key(const std::string& run) const { return name_ + "-" + run; }
};

// What the system was asked for this thread, read without changing it (no ES_CONTINUOUS).
EXECUTION_STATE AskedState() { return SetThreadExecutionState(0); }

// One step whose archive is stored, not compressed, and much larger than the hold limit: the
// server can hold its body or break it in the middle.
PublishedSet OneLargeArchive(unsigned seed) {
    PublishedSet set;
    set.serverVersion = 6002;
    ZipItem large = File("DATA/large.bin", PatternBytes(2 * kHoldLimit * 10, seed));
    large.method = 0;
    set.archives[6002] = {large};
    set.packageLines = "";
    return set;
}

// Three steps. The first is applied; the second arrives, but one of its files is held by another
// program, so it is still being tried when the player cancels; the third is still on its way.
PublishedSet ThreeSteps() {
    PublishedSet set;
    set.serverVersion = 6004;
    set.archives[6002] = {File("DATA/a.txt", "a2"), File("d.txt", "d2")};
    set.archives[6003] = {File("DATA/held.bin", "held3"), File("DATA/a.txt", "a3")};
    ZipItem large = File("DATA/large.bin", PatternBytes(2 * kHoldLimit * 10, 4));
    large.method = 0;
    set.archives[6004] = {large, File("d.txt", "d4")};
    set.packageLines = "";
    return set;
}

TEST_F(KeepRunTest, CancelledRunRecordsItsStepAndTheNextFetchesOnlyWhatIsMissing) {
    const PublishedSet set = ThreeSteps();
    Publish(set);
    CreateDirectoryW(Game(L"DATA").c_str(), nullptr);
    WriteFileBytes(Game(L"DATA\\held.bin"), "held1");
    HANDLE held = CreateFileW(Game(L"DATA\\held.bin").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    bool pressed = false;
    bool awakeWhileApplying = false;
    window_.onApply = [&](WPARAM code) {
        if (code != APPLY_BEGIN || pressed ||
            LogText().find("applied SORVANTA06002.zip: complete") == std::string::npos)
            return;
        pressed = true;
        awakeWhileApplying = run_->KeepsSystemAwake() && (AskedState() & ES_SYSTEM_REQUIRED);
        window_.Press(kIdClose);
    };
    const std::string hold = "hold/" + Key("hold") + "/" + std::to_string(kHoldLimit) + "/";
    serverMode_ = "gets/" + Key("first") + "/" + hold;
    StartRun();
    const bool ended = window_.RunUntilEnd();
    CloseHandle(held);
    HttpTestGet("drop/" + Key("hold"));
    ASSERT_TRUE(ended) << LogText();
    EXPECT_EQ(window_.end, FakePatchWindow::End::kClosed);
    EXPECT_TRUE(awakeWhileApplying);
    EXPECT_FALSE(run_->KeepsSystemAwake());
    EXPECT_EQ(AskedState(), static_cast<EXECUTION_STATE>(ES_CONTINUOUS));
    // Step 6002 is in the folder whole, and recorded; 6003 arrived and waits for the next run.
    EXPECT_EQ(Stored(L"VERSION"), 6002u) << LogText();
    EXPECT_EQ(Stored(L"CEHCKVERSION"), 6000u);
    EXPECT_EQ(ReadFileBytes(Game(L"VERSION.CFG")), "6002");
    EXPECT_FALSE(FileExists(Game(L"SORVANTA06002.zip")));
    EXPECT_TRUE(FileExists(Game(L"SORVANTA06003.zip")));
    EXPECT_FALSE(FileExists(Game(L"SORVANTA06004.zip")));
    EXPECT_EQ(ReadFileBytes(Game(L"DATA\\held.bin")), "held1");
    EXPECT_EQ(Gets(Key("first"), "SORVANTA06003.zip"), 1);

    Restart("gets/" + Key("second") + "/");
    ASSERT_TRUE(RunUntilReady()) << LogText();
    EXPECT_EQ(Gets(Key("second"), "SORVANTA06002.zip"), 0);
    EXPECT_EQ(Gets(Key("second"), "SORVANTA06003.zip"), 0);
    EXPECT_EQ(Gets(Key("second"), "SORVANTA06004.zip"), 1);
    EXPECT_NE(LogText().find("kept SORVANTA06003.zip matches"), std::string::npos) << LogText();
    EXPECT_EQ(Stored(L"VERSION"), 6004u);
    EXPECT_EQ(ReadFileBytes(Game(L"VERSION.CFG")), "6004");
    ExpectFiles(FilesOf(set));
    for (const wchar_t* archive : {L"SORVANTA06003.zip", L"SORVANTA06004.zip"})
        EXPECT_FALSE(FileExists(Game(archive))) << Narrow(archive);
    EXPECT_FALSE(run_->KeepsSystemAwake());
    EXPECT_EQ(AskedState(), static_cast<EXECUTION_STATE>(ES_CONTINUOUS));
}

// The system stays awake while the archive is fetched, and may sleep again however the run ends:
// a failed run lets go before its message, which may wait for the player for hours.
enum class Ending { kCompleted, kCancelled, kFailed };
struct EndingCase {
    const char* name;
    Ending ending;
};
void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class KeepAwakeRunTest : public KeepRunTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(KeepAwakeRunTest, IsHeldWhileFetchingAndReleasedHoweverTheRunEnds) {
    Publish(OneLargeArchive(6));
    const Ending ending = GetParam().ending;
    const std::string hold = Key("hold");
    serverMode_ = ending == Ending::kFailed
                      ? std::string("cut/1000/")
                      : "hold/" + hold + "/" + std::to_string(kHoldLimit) + "/";
    bool awakeWhileFetching = false;
    bool awakeUnderTheMessage = true;
    window_.answer = [&](const FakePatchWindow::Question& question) {
        if (question.text == Message(kMsgDownloadFailed))
            awakeUnderTheMessage = run_->KeepsSystemAwake() || (AskedState() & ES_SYSTEM_REQUIRED);
        return question.type == MB_YESNO ? IDYES : IDOK;
    };
    StartRun();
    if (ending != Ending::kFailed) {
        ASSERT_TRUE(window_.RunUntil([this] {
            return LogText().find("download of SORVANTA06002.zip") != std::string::npos;
        }));
        awakeWhileFetching = run_->KeepsSystemAwake() && (AskedState() & ES_SYSTEM_REQUIRED);
        if (ending == Ending::kCancelled) window_.Press(kIdClose);
        if (ending == Ending::kCompleted) HttpTestGet("release/" + hold);
    }
    const bool ended = ending == Ending::kCompleted ? RunUntilReady() : window_.RunUntilEnd();
    HttpTestGet("drop/" + hold);
    ASSERT_TRUE(ended) << LogText();
    if (ending == Ending::kFailed) {
        EXPECT_TRUE(window_.Asked(std::string(Message(kMsgDownloadFailed)))) << LogText();
        EXPECT_FALSE(awakeUnderTheMessage);
    } else {
        EXPECT_TRUE(awakeWhileFetching);
    }
    EXPECT_EQ(Stored(L"VERSION"), ending == Ending::kCompleted ? 6002u : 6001u);
    EXPECT_FALSE(run_->KeepsSystemAwake());
    EXPECT_EQ(AskedState(), static_cast<EXECUTION_STATE>(ES_CONTINUOUS));
}

INSTANTIATE_TEST_SUITE_P(Endings, KeepAwakeRunTest,
                         ::testing::Values(EndingCase{"Completed", Ending::kCompleted},
                                           EndingCase{"Cancelled", Ending::kCancelled},
                                           EndingCase{"Failed", Ending::kFailed}),
                         [](const auto& info) { return std::string(info.param.name); });

// A kept archive is used only when it still has the server's size, and in a signed set the
// listed digest; any other is fetched again. One kept after an archive still to be fetched is
// applied after it, in plan order (both write DATA\a.txt).
struct KeptCase {
    const char* name;
    const char* archive;  // the one kept, of SORVANTA06002.zip and SORVANTA06003.zip
    // What the earlier run left, made from the published archive's bytes.
    std::string (*kept)(const std::string& published);
    int gets;  // of the kept one; the other is fetched once
    bool signedSet = false;
};
void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

class KeptArchiveTest : public KeepRunTest, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(KeptArchiveTest, IsUsedOnlyWhenItMatches) {
    PublishedSet set;
    set.serverVersion = 6003;
    set.archives[6002] = {File("DATA/a.txt", "a2"), File("d.txt", "d2")};
    set.archives[6003] = {File("DATA/a.txt", "a3")};
    set.packageLines = "";
    set.signedSet = GetParam().signedSet;
    Publish(set);
    const std::string kept = GetParam().archive;
    const std::string other =
        kept == "SORVANTA06002.zip" ? "SORVANTA06003.zip" : "SORVANTA06002.zip";
    const std::string published = Published(kept);
    WriteFileBytes(Game(Widen(kept)), GetParam().kept(published));
    serverMode_ = "gets/" + Key("run") + "/";
    StartRun();
    ASSERT_TRUE(RunUntilReady()) << LogText();
    EXPECT_EQ(Gets(Key("run"), kept), GetParam().gets);
    EXPECT_EQ(Gets(Key("run"), other), 1);
    EXPECT_EQ(Stored(L"VERSION"), 6003u);
    ExpectFiles(FilesOf(set));
    EXPECT_FALSE(FileExists(Game(L"SORVANTA06002.zip")));
    EXPECT_FALSE(FileExists(Game(L"SORVANTA06003.zip")));
}

INSTANTIATE_TEST_SUITE_P(
    Kept, KeptArchiveTest,
    ::testing::Values(
        KeptCase{"Whole", "SORVANTA06002.zip", [](const std::string& bytes) { return bytes; }, 0},
        KeptCase{"WholeAfterOneToFetch", "SORVANTA06003.zip",
                 [](const std::string& bytes) { return bytes; }, 0},
        KeptCase{"Short", "SORVANTA06002.zip",
                 [](const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }, 1},
        KeptCase{"Longer", "SORVANTA06002.zip",
                 [](const std::string& bytes) { return bytes + "tail"; }, 1},
        KeptCase{"SignedWhole", "SORVANTA06002.zip", [](const std::string& bytes) { return bytes; },
                 0, true},
        KeptCase{"SignedWholeAfterOneToFetch", "SORVANTA06003.zip",
                 [](const std::string& bytes) { return bytes; }, 0, true},
        KeptCase{"SignedOtherBytesOfTheSize", "SORVANTA06002.zip",
                 [](const std::string& bytes) {
                     std::string other = bytes;
                     other[other.size() / 2] ^= 0x5a;
                     return other;
                 },
                 1, true},
        KeptCase{"SignedShort", "SORVANTA06002.zip",
                 [](const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }, 1,
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

// A signed set's kept archive is read whole and hashed before it is used, seconds for a large
// patch: the window's thread is free meanwhile, and the player's close ends the run there, with
// nothing applied and the archive kept for the next run, which uses it.
TEST_F(KeepRunTest, WindowClosesWhileAKeptArchiveIsChecked) {
    PublishedSet set;
    set.serverVersion = 6002;
    set.archives[6002] = {File("DATA/a.txt", "a2"), File("d.txt", "d2")};
    set.packageLines = "";
    set.signedSet = true;
    Publish(set);
    const std::string published = Published("SORVANTA06002.zip");
    WriteFileBytes(Game(L"SORVANTA06002.zip"), published);
    serverMode_ = "gets/" + Key("first") + "/";
    StartRun();
    // The step that learnt the archive's size has returned to the message loop.
    ASSERT_TRUE(window_.StepUntil([this] {
        return LogText().find("size of SORVANTA06002.zip") != std::string::npos;
    })) << LogText();
    EXPECT_EQ(LogText().find("kept SORVANTA06002.zip"), std::string::npos)
        << "judged before the window's thread was free:\n"
        << LogText();
    // Pressed and confirmed before anything else the window was sent reaches the run.
    window_.answerAtOnce = true;
    SendMessageW(window_.Handle(), WM_COMMAND, kIdClose, 0);
    ASSERT_TRUE(window_.RunUntilEnd()) << LogText();
    EXPECT_EQ(window_.end, FakePatchWindow::End::kClosed) << LogText();
    EXPECT_TRUE(gameStarts_.empty());
    EXPECT_NE(LogText().find("check of the kept archives stopped by a close"), std::string::npos)
        << LogText();
    EXPECT_EQ(Stored(L"VERSION"), 6001u);
    EXPECT_FALSE(FileExists(Game(L"DATA\\a.txt")));
    EXPECT_FALSE(FileExists(Game(L"d.txt")));
    EXPECT_TRUE(ReadFileBytes(Game(L"SORVANTA06002.zip")) == published)
        << "the kept archive changed";
    EXPECT_EQ(Gets(Key("first"), "SORVANTA06002.zip"), 0);

    window_.answerAtOnce = false;
    Restart("gets/" + Key("second") + "/");
    ASSERT_TRUE(RunUntilReady()) << LogText();
    EXPECT_NE(LogText().find("kept SORVANTA06002.zip matches"), std::string::npos) << LogText();
    EXPECT_EQ(Gets(Key("second"), "SORVANTA06002.zip"), 0);
    EXPECT_EQ(Stored(L"VERSION"), 6002u);
    ExpectFiles(FilesOf(set));
}

// Once the plan is known, the archives it does not name go, in every plan state, and only files
// of that exact name in the game folder's root.
struct SweepCase {
    const char* name;
    std::uint32_t clientVersion;
    std::uint32_t checkVersion;
    bool planned6002Stays;  // the plan names SORVANTA06002.zip and uses it
};
void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

class SweepRunTest : public KeepRunTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(SweepRunTest, RemovesWhatNoPlanUses) {
    PublishedSet set;
    set.serverVersion = 6002;
    set.checkVersion = GetParam().checkVersion;
    set.archives[6002] = {File("DATA/a.txt", "a2")};
    set.packageLines = "";
    Publish(set);
    SetNumber(L"VERSION", GetParam().clientVersion);
    const std::string published = Published("SORVANTA06002.zip");
    CreateDirectoryW(Game(L"DATA").c_str(), nullptr);
    WriteFileBytes(Game(L"SORVANTA06002.zip"), published);
    WriteFileBytes(Game(L"SORVANTA05999.zip"), "older");
    WriteFileBytes(Game(L"sorvanta06107.ZIP"), "later, another case");
    const std::vector<const wchar_t*> others = {L"SORVANTA6002.zip", L"SORVANTA06002.zip.txt",
                                                L"XSORVANTA06002.zip", L"DATA\\SORVANTA05999.zip"};
    for (const wchar_t* other : others) WriteFileBytes(Game(other), "not ours");
    serverMode_ = "gets/" + Key("run") + "/";
    StartRun();
    ASSERT_TRUE(window_.RunUntil([this] { return LogText().find("plan: ") != std::string::npos; }))
        << LogText();
    window_.RunUntil([this] {
        return window_.end != FakePatchWindow::End::kNone || !window_.questions.empty() ||
               window_.ButtonEnabled(kIdStart);
    });
    EXPECT_FALSE(FileExists(Game(L"SORVANTA05999.zip")));
    EXPECT_FALSE(FileExists(Game(L"sorvanta06107.ZIP")));
    for (const wchar_t* other : others) EXPECT_TRUE(FileExists(Game(other))) << Narrow(other);
    const bool used = LogText().find("kept SORVANTA06002.zip matches") != std::string::npos;
    EXPECT_EQ(used, GetParam().planned6002Stays) << LogText();
    if (!GetParam().planned6002Stays) {
        EXPECT_FALSE(FileExists(Game(L"SORVANTA06002.zip")));
    }
    EXPECT_EQ(Gets(Key("run"), "SORVANTA06002.zip"), 0);
}

INSTANTIATE_TEST_SUITE_P(PlanStates, SweepRunTest,
                         ::testing::Values(SweepCase{"Patch", 6001, 6000, true},
                                           SweepCase{"Latest", 6002, 6000, false},
                                           SweepCase{"ClientAhead", 6003, 6000, false},
                                           SweepCase{"TooOld", 6001, 6002, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The connection breaks in the middle of the archive: the status line says that the run
// reconnects and which attempt it is, the bars never go back, the download's own line returns
// once bytes flow again, and the run ends as one without a break, no box shown.
TEST_F(KeepRunTest, ACutConnectionIsTakenUpAgainWithTheAttemptShown) {
    const PublishedSet set = OneLargeArchive(5);
    Publish(set);
    serverMode_ = "once/" + Key("cut") + "/" + std::to_string(kHoldLimit * 10) + "/";
    StartRun();
    ASSERT_TRUE(RunUntilReady()) << LogText();

    char expected[160];
    std::snprintf(expected, sizeof expected, kTextReconnectingFormat, 2, 5);
    EXPECT_TRUE(window_.ShowedStatus(expected)) << LogText();
    EXPECT_NE(LogText().find("lost its connection: attempt 2 of 5"), std::string::npos)
        << LogText();
    EXPECT_TRUE(window_.questions.empty());
    // The download's bars, before and after the break.
    const std::string downloading =
        "[SORVANTA06002.zip" + std::string(kTextDownloadingFileAfterName);
    std::map<int, int> last;
    for (const FakePatchWindow::ShownBar& shown : window_.barsShown) {
        if (shown.status != downloading && shown.status != expected) continue;
        EXPECT_GE(shown.bar.position, last[shown.id])
            << "bar " << shown.id << " went back: " << shown.status;
        last[shown.id] = shown.bar.position;
    }
    EXPECT_EQ(Stored(L"VERSION"), 6002u);
    ExpectFiles(FilesOf(set));
}

}  // namespace
}  // namespace svt::test
