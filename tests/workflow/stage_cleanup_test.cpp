// The start's sweep of the stage files a killed patcher left: where this program stages (the game
// folder's root, and the copies its notes there name), and the client's sub-folders only once,
// for what older versions left there. Told by what it removes and keeps.
#include <gtest/gtest.h>

#include <windows.h>

#include "framework/staged_file.h"
#include "tests/workflow/patch_run_fixture.h"

namespace svt::test {
namespace {

class StageCleanupTest : public PatchRunTest {
  protected:
    // One run up to the point where it waits for the player; its sweep has ended when it goes.
    void RunOnce() {
        StartRun();
        ASSERT_TRUE(RunUntilReady());
        run_.reset();
    }
    // The logs of every run so far.
    std::string AllLogs() const {
        std::string text;
        for (const std::wstring& name : FolderEntries(logs_.path()))
            text += ReadFileBytes(logs_ / name);
        return text;
    }
};

TEST_F(StageCleanupTest, LaterStartsSweepTheRootAndTheNotedCopiesButNoOtherFolder) {
    PublishedSet set;
    set.packageLines = "";
    Publish(set);
    CreateDirectoryW(Game(L"DATA").c_str(), nullptr);
    CreateDirectoryW(Game(L"MOVIE").c_str(), nullptr);
    RunOnce();

    // Left by a killed run: a stage in the root, and one whose copy was being made beside its
    // target on another volume, with the note that names that folder.
    WriteFileBytes(Game(L"~svt4242-8.tmp"), "half a file");
    WriteFileBytes(Game(L"~svt4242-9.tmp"), "a whole entry");
    const std::wstring movies = Game(L"MOVIE");
    WriteFileBytes(
        Game(L"~svt4242-9.tmp") + kStageNoteSuffix,
        std::string(reinterpret_cast<const char*>(movies.data()), movies.size() * sizeof(wchar_t)));
    WriteFileBytes(Game(L"MOVIE\\~svt4242-10.tmp"), "half a copy");
    // A name like ours in a folder this program does not stage in: not looked at any more.
    WriteFileBytes(Game(L"DATA\\~svt4242-7.tmp"), "a game file of that name");
    WriteFileBytes(Game(L"MOVIE\\intro.avi"), "movie");
    RunOnce();

    EXPECT_FALSE(FileExists(Game(L"~svt4242-8.tmp")));
    EXPECT_FALSE(FileExists(Game(L"~svt4242-9.tmp")));
    EXPECT_FALSE(FileExists(Game(L"~svt4242-9.tmp") + kStageNoteSuffix));
    EXPECT_FALSE(FileExists(Game(L"MOVIE\\~svt4242-10.tmp")));
    EXPECT_TRUE(FileExists(Game(L"MOVIE\\intro.avi")));
    EXPECT_TRUE(FileExists(Game(L"DATA\\~svt4242-7.tmp")));
    EXPECT_NE(AllLogs().find("removed 3 stage files"), std::string::npos) << AllLogs();
}

}  // namespace
}  // namespace svt::test
