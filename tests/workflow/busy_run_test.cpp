// What reaches the run while it is busy or while a box of the window is open: another program's
// request for the game executable (message 0x404), and the run's own completion under the close
// question or the settings dialog. Whatever arrives, the run ends in a sound state.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "download/transfer_notify.h"
#include "framework/text.h"
#include "launch/message_table.h"
#include "tests/download/download_test_support.h"
#include "tests/workflow/patch_run_fixture.h"
#include "workflow/archive_applier.h"

namespace svt::test {
namespace {

constexpr char kServedExe[] = "game executable of 6002";
constexpr char kFetchLine[] = "game executable requested: fetching it";

std::vector<ZipItem> Entries(int count, const std::string& tag) {
    std::vector<ZipItem> items;
    for (int i = 0; i < count; ++i)
        items.push_back(File("DATA/e" + std::to_string(i) + ".txt", tag + std::to_string(i)));
    return items;
}

class BusyRunTest : public PatchRunTest {
  protected:
    // A client at 6001 with auto-start; the server has 6002 and the game executable.
    void PublishPatch(std::vector<ZipItem> archive) {
        SetNumber(L"AUTOSTART", 1);
        PublishedSet set;
        set.serverVersion = 6002;
        set.archives[6002] = std::move(archive);
        set.packageLines = "";
        Publish(set);
        ServeFile(L"Sorvanta.exe", kServedExe);
    }

    void PostGameExecutable() { PostMessageW(window_.Handle(), WM_GAME_EXECUTABLE, 0, 0); }

    // Holds the question open: the run's messages are handled meanwhile, as a message box's own
    // loop does, until the applier has ended (or the bound).
    void HoldUntilApplied() {
        window_.RunUntil(
            [this] { return LogText().find("applied SORVANTA06002.zip") != std::string::npos; },
            std::chrono::seconds(20));
    }

    bool Fetched() const { return LogText().find(kFetchLine) != std::string::npos; }
};

// --- 0x404 while the run is busy ----------------------------------------------------------------

class GameExecutableWhileBusyTest;

struct BusyCase {
    const char* name;
    // Sets up the patch set and arranges for the message to arrive at the busy moment.
    std::function<void(GameExecutableWhileBusyTest&)> arrange;
    // The log line that shows the run's work was done before the executable was fetched.
    const char* doneBefore;
};
void PrintTo(const BusyCase& c, std::ostream* os) { *os << c.name; }

class GameExecutableWhileBusyTest : public BusyRunTest,
                                    public ::testing::WithParamInterface<BusyCase> {
  public:
    using BusyRunTest::PostGameExecutable;
    using BusyRunTest::PublishPatch;
    using PatchRunTest::Publish;
    FakePatchWindow& Window() { return window_; }
    void Serve(const std::wstring& relative, const std::string& bytes) {
        ServeFile(relative, bytes);
    }
    void Number(const wchar_t* name, DWORD value) { SetNumber(name, value); }
};

// Remembered while busy and acted on once the run is ready: the executable comes after the
// patch is recorded (or the repair completed), and the game starts once, on a whole client.
TEST_P(GameExecutableWhileBusyTest, IsFetchedOnceTheRunIsReady) {
    GetParam().arrange(*this);
    StartRun();
    ASSERT_TRUE(window_.RunUntilEnd());
    EXPECT_EQ(window_.end, FakePatchWindow::End::kClosed);
    EXPECT_TRUE(window_.questions.empty());
    const std::string log = LogText();
    const std::size_t done = log.find(GetParam().doneBefore);
    const std::size_t fetched = log.find(kFetchLine);
    ASSERT_NE(done, std::string::npos) << log;
    ASSERT_NE(fetched, std::string::npos) << log;
    EXPECT_LT(done, fetched) << log;
    EXPECT_EQ(ReadFileBytes(Game(L"Sorvanta.exe")), kServedExe);
    EXPECT_EQ(Stored(L"VERSION"), 6002u);
    EXPECT_EQ(gameStarts_.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, GameExecutableWhileBusyTest,
    ::testing::Values(
        BusyCase{
            "WhileAnArchiveDownloads",
            [](GameExecutableWhileBusyTest& t) {
                t.PublishPatch({File("big.bin", PatternBytes(3 << 20, 5)), File("d.txt", "d")});
                bool posted = false;
                t.Window().onTransfer = [&t, posted](WPARAM code) mutable {
                    if (code != TRANSFER_PROGRESS || posted) return;
                    posted = true;
                    t.PostGameExecutable();
                };
            },
            "version 6002 stored"},
        BusyCase{"WhileAnArchiveIsApplied",
                 [](GameExecutableWhileBusyTest& t) {
                     t.PublishPatch(Entries(400, "x"));
                     bool posted = false;
                     t.Window().onApply = [&t, posted](WPARAM code) mutable {
                         if (code != APPLY_BEGIN || posted) return;
                         posted = true;
                         t.PostGameExecutable();
                     };
                 },
                 "version 6002 stored"},
        BusyCase{"WhileFilesAreRepaired",
                 [](GameExecutableWhileBusyTest& t) {
                     t.Number(L"AUTOSTART", 1);
                     t.Number(L"VERSION", 6002);
                     PublishedSet set;
                     set.serverVersion = 6002;
                     set.packageLines = "\\DATA\\r.bin,3145728,0\r\n";
                     t.Publish(set);
                     t.Serve(L"package\\DATA\\r.bin", PatternBytes(3 << 20, 6));
                     t.Serve(L"Sorvanta.exe", kServedExe);
                     bool posted = false;
                     t.Window().onTransfer = [&t, posted](WPARAM code) mutable {
                         if (code != TRANSFER_PROGRESS || posted) return;
                         posted = true;
                         t.PostGameExecutable();
                     };
                 },
                 "repair complete"}),
    [](const auto& info) { return std::string(info.param.name); });

// After a failure the run never becomes ready: the message is dropped, nothing is fetched and
// the game does not start, even with auto-start.
TEST_F(BusyRunTest, ArrivingUnderTheFailureMessageIsDropped) {
    ZipItem damaged = File("DATA/d.txt", "d2");
    damaged.claimedCrc = 0x12345678;
    PublishPatch({File("DATA/a.txt", "a2"), damaged});
    window_.answer = [this](const FakePatchWindow::Question&) {
        PostGameExecutable();
        window_.PumpQueued();
        return IDOK;
    };
    StartRun();
    ASSERT_TRUE(window_.RunUntilEnd());
    EXPECT_EQ(window_.end, FakePatchWindow::End::kClosed);
    ASSERT_EQ(window_.questions.size(), 1u);
    EXPECT_EQ(window_.questions[0].text, Message(kMsgArchiveOpenFailed));
    EXPECT_FALSE(Fetched()) << LogText();
    EXPECT_FALSE(FileExists(Game(L"Sorvanta.exe")));
    EXPECT_TRUE(gameStarts_.empty());
    EXPECT_EQ(Stored(L"VERSION"), 6001u);
}

// Under the close question the request waits for the answer: "No" lets the run finish and the
// executable is fetched then; "Yes" ends the run and drops it.
class GameExecutableUnderTheCloseQuestionTest : public BusyRunTest,
                                                public ::testing::WithParamInterface<int> {};

TEST_P(GameExecutableUnderTheCloseQuestionTest, WaitsForTheAnswer) {
    const int answer = GetParam();
    PublishPatch({File("big.bin", PatternBytes(3 << 20, 8)), File("d.txt", "d")});
    bool fetchedUnderTheBox = false;
    window_.answer = [&](const FakePatchWindow::Question&) {
        PostGameExecutable();
        window_.PumpQueued();
        fetchedUnderTheBox = Fetched();
        return answer;
    };
    bool asked = false;
    window_.onTransfer = [&](WPARAM code) {
        if (code != TRANSFER_PROGRESS || asked) return;
        asked = true;
        run_->ConfirmClose();
    };
    StartRun();
    ASSERT_TRUE(window_.RunUntilEnd());
    EXPECT_TRUE(asked);
    EXPECT_FALSE(fetchedUnderTheBox);
    const bool yes = answer == IDYES;
    EXPECT_EQ(Fetched(), !yes) << LogText();
    EXPECT_EQ(gameStarts_.size(), yes ? 0u : 1u);
    EXPECT_EQ(Stored(L"VERSION"), yes ? 6001u : 6002u);
}

INSTANTIATE_TEST_SUITE_P(Answers, GameExecutableUnderTheCloseQuestionTest,
                         ::testing::Values(IDNO, IDYES), [](const auto& info) {
                             return std::string(info.param == IDYES ? "Yes" : "No");
                         });

// A second request that arrives while the first one's fetch is waited for is not lost: it is
// acted on once the first has ended.
TEST_F(BusyRunTest, ASecondRequestDuringTheFirstFollowsIt) {
    PublishedSet set;
    set.packageLines = "";
    Publish(set);
    ServeFile(L"Sorvanta.exe", kServedExe);
    StartRun();
    ASSERT_TRUE(RunUntilReady());
    PostGameExecutable();
    PostGameExecutable();
    const auto fetches = [this] {
        const std::string log = LogText();
        std::size_t count = 0;
        for (std::size_t at = log.find(kFetchLine); at != std::string::npos;
             at = log.find(kFetchLine, at + 1))
            ++count;
        return count;
    };
    ASSERT_TRUE(window_.RunUntil([&] { return fetches() == 2; }, std::chrono::seconds(20)))
        << LogText();
    EXPECT_EQ(window_.end, FakePatchWindow::End::kNone);
    EXPECT_EQ(ReadFileBytes(Game(L"Sorvanta.exe")), kServedExe);
}

// --- The player's file check pressed while the run is busy --------------------------------------

class FileCheckPressedWhileBusyTest : public BusyRunTest,
                                      public ::testing::WithParamInterface<bool> {};

// Pressed while an archive downloads: the status line says the check follows, the patch goes on
// untouched, and the player's check runs after it with its own answer; with auto-start the game
// starts after that answer.
TEST_P(FileCheckPressedWhileBusyTest, RunsWhenThePatchHasEnded) {
    const bool autoStart = GetParam();
    PublishPatch({File("big.bin", PatternBytes(3 << 20, 2)), File("d.txt", "d")});
    SetNumber(L"AUTOSTART", autoStart ? 1 : 0);
    bool pressed = false;
    window_.onTransfer = [&](WPARAM code) {
        if (code != TRANSFER_PROGRESS || pressed) return;
        pressed = true;
        run_->OnFileCheckCommand();
    };
    std::optional<DWORD> versionAtTheAnswer;
    window_.answer = [&](const FakePatchWindow::Question&) {
        versionAtTheAnswer = Stored(L"VERSION");
        return IDOK;
    };
    StartRun();
    ASSERT_TRUE(window_.RunUntil([this] { return !window_.questions.empty(); }));
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(window_.ShowedStatus(kTextCheckAfterRun));
    ASSERT_EQ(window_.questions.size(), 1u);
    EXPECT_NE(window_.questions[0].text.find("이상이 없습니다"), std::string::npos);
    // The check compared the patched client.
    EXPECT_EQ(versionAtTheAnswer, 6002u) << LogText();
    if (autoStart) {
        ASSERT_TRUE(window_.RunUntilEnd());
        EXPECT_EQ(window_.end, FakePatchWindow::End::kClosed);
        EXPECT_EQ(gameStarts_.size(), 1u);
    } else {
        window_.PumpQueued();
        EXPECT_EQ(window_.end, FakePatchWindow::End::kNone);
        EXPECT_TRUE(window_.ButtonEnabled(kIdStart));
    }
}

INSTANTIATE_TEST_SUITE_P(AutoStart, FileCheckPressedWhileBusyTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "On" : "Off"); });

// --- The completion under a box of the window
// -----------------------------------------------------

struct OpenBoxCase {
    const char* name;
    bool question;  // the close question; otherwise the settings dialog
    int answer;
    bool gameStarts;
};
void PrintTo(const OpenBoxCase& c, std::ostream* os) { *os << c.name; }

class CompletionUnderABoxTest : public BusyRunTest,
                                public ::testing::WithParamInterface<OpenBoxCase> {};

// The last archive is applied while a box is open, with auto-start: nothing closes under the box;
// once it has closed, "Yes" ends without the game and the other answers start it. The applied
// patch is recorded either way: the folder holds it.
TEST_P(CompletionUnderABoxTest, WaitsForTheBoxThenFollowsTheAnswer) {
    const OpenBoxCase& box = GetParam();
    PublishPatch(Entries(400, "y"));
    bool startedUnderTheBox = false;
    bool closedUnderTheBox = false;
    bool opened = false;
    window_.answer = [&](const FakePatchWindow::Question&) {
        HoldUntilApplied();
        window_.PumpQueued();
        startedUnderTheBox = !gameStarts_.empty();
        closedUnderTheBox = window_.end != FakePatchWindow::End::kNone;
        return box.answer;
    };
    window_.onApply = [&](WPARAM code) {
        if (code != APPLY_BEGIN || opened) return;
        opened = true;
        if (box.question) {
            run_->ConfirmClose();
            return;
        }
        run_->ModalOpened();
        HoldUntilApplied();
        window_.PumpQueued();
        startedUnderTheBox = !gameStarts_.empty();
        closedUnderTheBox = window_.end != FakePatchWindow::End::kNone;
        run_->ModalClosed();
    };
    StartRun();
    ASSERT_TRUE(window_.RunUntilEnd());
    EXPECT_TRUE(opened);
    EXPECT_FALSE(startedUnderTheBox);
    EXPECT_FALSE(closedUnderTheBox);
    EXPECT_EQ(window_.end, FakePatchWindow::End::kClosed);
    EXPECT_EQ(gameStarts_.size(), box.gameStarts ? 1u : 0u);
    EXPECT_EQ(Stored(L"VERSION"), 6002u) << LogText();
    EXPECT_EQ(ReadFileBytes(Game(L"DATA\\e399.txt")), "y399");
    EXPECT_FALSE(FileExists(Game(L"SORVANTA06002.zip")));
}

INSTANTIATE_TEST_SUITE_P(Boxes, CompletionUnderABoxTest,
                         ::testing::Values(OpenBoxCase{"CloseQuestionAnsweredYes", true, IDYES,
                                                       false},
                                           OpenBoxCase{"CloseQuestionAnsweredNo", true, IDNO, true},
                                           OpenBoxCase{"SettingsDialog", false, IDOK, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace svt::test
