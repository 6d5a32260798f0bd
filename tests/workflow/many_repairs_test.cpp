// A file check that finds a whole folder missing: every file comes back, one request each, the
// counter counts the files, and the window answers throughout.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <set>
#include <string>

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

// The list names a file the server does not have: as when its size could not be asked, the
// player is told the download failed and the patcher ends with exit code 1.
TEST_F(ManyRepairsTest, RepairOfAFileTheServerDoesNotHaveEndsWithExitCodeOne) {
    PublishedSet set;
    set.packageLines = "\\DATA\\a.bin,1,0\r\n\\DATA\\gone.bin,1,0\r\n";
    set.packageFiles["DATA\\a.bin"] = "a";
    Publish(set);
    StartRun();
    ASSERT_TRUE(window_.RunUntilEnd());
    EXPECT_EQ(window_.end, FakePatchWindow::End::kExit);
    EXPECT_EQ(window_.exitCode, 1);
    EXPECT_TRUE(window_.Asked(std::string(Message(kMsgDownloadFailed))));
    EXPECT_FALSE(FileExists(Game(L"DATA\\gone.bin")));
    EXPECT_TRUE(gameStarts_.empty());
}

}  // namespace
}  // namespace svt::test
