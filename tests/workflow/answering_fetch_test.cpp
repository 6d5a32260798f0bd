// The run's whole-file fetches against a server that sends the headers and then nothing: the
// window goes on answering, a close ends the fetch at once, and nothing of it is left.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "launch/message_table.h"
#include "tests/workflow/patch_run_fixture.h"
#include "tests/workflow/window_prober.h"

namespace svt::test {
namespace {

class AnsweringFetchTest : public PatchRunTest {
  protected:
    void SetUp() override {
        PatchRunTest::SetUp();
        serverMode_ = "stall/0/";
        PublishedSet set;
        set.packageLines = "";
        Publish(set);
        window_.onOther = [this](UINT message) {
            // The run shows "Update.ini" just before the fetch and asks nothing until it ends.
            const bool fetching = window_.texts.status == "Update.ini" &&
                                  window_.questions.empty() &&
                                  window_.end == FakePatchWindow::End::kNone;
            if (message != WindowProber::kProbe || !fetching) return;
            answeredDuringFetch_ = true;
            if (onProbeDuringFetch_) std::exchange(onProbeDuringFetch_, nullptr)();
        };
    }

    // Every name in the game folder: a stalled fetch must leave none.
    std::vector<std::wstring> GameFolderNames() const { return test::FolderEntries(game_.path()); }

    bool answeredDuringFetch_ = false;
    std::function<void()> onProbeDuringFetch_;
};

TEST_F(AnsweringFetchTest, StalledManifestKeepsTheWindowAnsweringThenFailsTheRun) {
    stallLimitMs_ = 1000;
    StartRun();
    {
        const WindowProber prober(window_.Handle());
        ASSERT_TRUE(window_.RunUntilEnd());
    }
    EXPECT_TRUE(answeredDuringFetch_) << "the window did not answer while Update.ini hung";
    EXPECT_EQ(window_.end, FakePatchWindow::End::kClosed);
    EXPECT_TRUE(window_.Asked(std::string(Message(kMsgDownloadFailed))));
    EXPECT_TRUE(gameStarts_.empty());
    EXPECT_TRUE(GameFolderNames().empty());
}

// The stall limit is far beyond the pump's bound: only a fetch the close ended lets the run end.
TEST_F(AnsweringFetchTest, CloseDuringStalledManifestEndsTheRunAtOnce) {
    stallLimitMs_ = 600000;
    onProbeDuringFetch_ = [this] { window_.Press(kIdClose); };
    StartRun();
    {
        const WindowProber prober(window_.Handle());
        ASSERT_TRUE(window_.RunUntilEnd());
    }
    EXPECT_TRUE(answeredDuringFetch_);
    EXPECT_EQ(window_.end, FakePatchWindow::End::kClosed);
    ASSERT_EQ(window_.questions.size(), 1u);
    EXPECT_EQ(window_.questions[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
    EXPECT_TRUE(gameStarts_.empty());
    EXPECT_NE(LogText().find("closing without the game"), std::string::npos) << LogText();
    EXPECT_TRUE(GameFolderNames().empty());
}

}  // namespace
}  // namespace svt::test
