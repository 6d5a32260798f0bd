// A file check that finds a whole folder missing: every file comes back, one request each, the
// counter counts the files, and the window answers throughout. The files run as one batch on one
// worker: a close stops it between two reads, and a file the server lacks stops it at its turn.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "download/transfer_notify.h"
#include "framework/text.h"
#include "launch/message_table.h"
#include "tests/download/download_test_support.h"
#include "tests/workflow/patch_run_fixture.h"
#include "tests/workflow/window_prober.h"

namespace svt::test {
namespace {

constexpr int kMissing = 200;

std::string ListedName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "\\DATA\\f%03d.bin", i);
    return name;
}

std::string CounterOf(int done, int count) {
    char text[32];
    std::snprintf(text, sizeof text, "%2d / %2d", done, count);
    return text;
}

// The stage files (~svt*.tmp) below the folder, its subfolders included.
std::vector<std::wstring> StageFilesBelow(const std::wstring& folder) {
    std::vector<std::wstring> found;
    ForEachEntry(folder, [&](const WIN32_FIND_DATAW& entry) {
        const std::wstring path = folder + L"\\" + entry.cFileName;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            for (std::wstring& inner : StageFilesBelow(path)) found.push_back(std::move(inner));
        } else if (std::wstring_view(entry.cFileName).starts_with(L"~svt")) {
            found.push_back(path);
        }
    });
    return found;
}

using ManyRepairsTest = PatchRunTest;

TEST_F(ManyRepairsTest, MissingFolderIsRepairedFileByFileWithOneRequestEach) {
    const std::string key = CaseName("");
    serverMode_ = "counted/" + key + "/";
    PublishedSet set;
    set.packageLines = "";
    for (int i = 0; i < kMissing; ++i) {
        const std::string content = PatternBytes(50 + i, static_cast<unsigned>(i));
        *set.packageLines += ListedName(i) + "," + std::to_string(content.size()) + ",0\r\n";
        set.packageFiles[ListedName(i).substr(1)] = content;
    }
    Publish(set);

    int answeredDuringRepair = 0;
    window_.onOther = [&](UINT message) {
        if (message == WindowProber::kProbe &&
            window_.texts.status.find(kTextDownloadingFileAfterName) != std::string::npos)
            ++answeredDuringRepair;
    };
    StartRun();
    {
        const WindowProber prober(window_.Handle());
        // A bound for a machine under load only; no speed is judged here.
        ASSERT_TRUE(RunUntilReady(std::chrono::minutes(5)));
    }
    EXPECT_EQ(window_.end, FakePatchWindow::End::kNone);
    for (int i = 0; i < kMissing; ++i) {
        const std::string name = ListedName(i).substr(1);
        ASSERT_EQ(ReadFileBytes(Game(Widen(name))), PatternBytes(50 + i, static_cast<unsigned>(i)))
            << name;
    }
    // Update.ini, the list, then one GET per file: no size query before each.
    EXPECT_EQ(HttpTestBody("/hits/" + key), std::to_string(2 + kMissing));

    std::set<std::string> counted;
    for (const std::string& counter : window_.counters)
        for (int done = 1; done <= kMissing; ++done)
            if (counter == CounterOf(done, kMissing)) counted.insert(counter);
    EXPECT_EQ(counted.size(), static_cast<std::size_t>(kMissing));
    EXPECT_GT(answeredDuringRepair, 0);
}

// "Yes" to the close question while the batch is in the middle of a file that trickles in: the
// batch stops there, the files before it are in place, the one under way leaves no stage file
// and none after it is fetched.
TEST_F(ManyRepairsTest, CloseDuringABatchStopsItAndLeavesNoHalfFile) {
    constexpr int kFiles = 12;
    constexpr std::size_t kSize = 300000;  // a few pieces of the slow mode each
    serverMode_ = "slow/" + CaseName("") + "/";
    PublishedSet set;
    set.packageLines = "";
    for (int i = 0; i < kFiles; ++i) {
        *set.packageLines += ListedName(i) + "," + std::to_string(kSize) + ",0\r\n";
        set.packageFiles[ListedName(i).substr(1)] = PatternBytes(kSize, static_cast<unsigned>(i));
    }
    Publish(set);
    int done = 0;
    window_.onTransfer = [&](WPARAM code) {
        if (code == TRANSFER_DONE && ++done == 2) window_.Press(kIdClose);
    };
    StartRun();
    ASSERT_TRUE(window_.RunUntilEnd(std::chrono::minutes(2)));
    EXPECT_EQ(window_.end, FakePatchWindow::End::kClosed);
    EXPECT_TRUE(gameStarts_.empty());
    for (int i = 0; i < 2; ++i) {
        const std::string name = ListedName(i).substr(1);
        EXPECT_EQ(ReadFileBytes(Game(Widen(name))), PatternBytes(kSize, static_cast<unsigned>(i)))
            << name;
    }
    EXPECT_EQ(StageFilesBelow(game_.path()), std::vector<std::wstring>{});
    EXPECT_FALSE(FileExists(Game(Widen(ListedName(kFiles - 1).substr(1)))));
}

// The list names a file the server does not have: the player is told the download failed and
// the window closes through its closing sequence, without the game; the file before it in the
// batch is repaired.
TEST_F(ManyRepairsTest, RepairOfAFileTheServerDoesNotHaveEndsThroughTheClosingSequence) {
    PublishedSet set;
    set.packageLines = "\\DATA\\a.bin,1,0\r\n\\DATA\\gone.bin,1,0\r\n";
    set.packageFiles["DATA\\a.bin"] = "a";
    Publish(set);
    StartRun();
    ASSERT_TRUE(window_.RunUntilEnd());
    EXPECT_EQ(window_.end, FakePatchWindow::End::kClosed);
    EXPECT_TRUE(window_.Asked(std::string(Message(kMsgDownloadFailed))));
    const std::string log = LogText();
    for (const char* line : {"run failed", "closing without the game", "run end"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_FALSE(FileExists(Game(L"DATA\\gone.bin")));
    EXPECT_EQ(ReadFileBytes(Game(L"DATA\\a.bin")), "a");
    EXPECT_EQ(StageFilesBelow(game_.path()), std::vector<std::wstring>{});
    EXPECT_TRUE(gameStarts_.empty());
}

}  // namespace
}  // namespace svt::test
