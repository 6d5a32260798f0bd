// A patch server that takes a request and holds back its headers: the window's thread must not
// wait with it. The window goes on answering, and the player's close ends the run at once
// instead of after the stall limit.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "launch/message_table.h"
#include "tests/download/download_test_support.h"
#include "tests/workflow/patch_run_fixture.h"

namespace svt::test {
namespace {

constexpr UINT kProbe = WM_APP + 41;

struct HeldRequestCase {
    const char* name;
    const char* verb;  // the request the server holds: the size query's HEAD, or the GET
};
void PrintTo(const HeldRequestCase& c, std::ostream* os) { *os << c.name; }

class HeldHeadersTest : public PatchRunTest, public ::testing::WithParamInterface<HeldRequestCase> {
  protected:
    void SetUp() override {
        PatchRunTest::SetUp();
        holdKey_ = CaseName("-" + std::to_string(GetCurrentProcessId()));
        // The default stall limit: a run that waited for it would take 30 s.
        serverMode_ = "quiet/" + holdKey_ + "/" + GetParam().verb + "/SORVANTA06002.zip/";
    }
    void TearDown() override {
        stop_ = true;
        if (watcher_.joinable()) watcher_.join();
        PatchRunTest::TearDown();
    }

    bool Held() const { return HttpTestBody("holding/" + holdKey_) == "1"; }

    // Once the server holds the request, a message of the test's own is posted to the window.
    void WatchForTheHeldRequest() {
        watcher_ = std::thread([this, window = window_.Handle()] {
            while (!stop_ && !Held()) Sleep(20);
            if (!stop_) PostMessageW(window, kProbe, 0, 0);
        });
    }

    std::string holdKey_;
    std::atomic<bool> stop_{false};
    std::thread watcher_;
};

TEST_P(HeldHeadersTest, WindowAnswersAndACloseEndsTheRunAtOnce) {
    PublishedSet set;
    set.serverVersion = 6002;
    set.archives[6002] = {File("d.txt", "d2")};
    set.packageLines = "";
    Publish(set);
    bool answeredWhileHeld = false;
    window_.onOther = [&](UINT message) {
        if (message != kProbe) return;
        // The request is still unanswered: the window took this message while it waited.
        answeredWhileHeld = Held();
        window_.Press(kIdClose);
    };
    WatchForTheHeldRequest();
    StartRun();
    // Only a hang reaches this bound; the server would hold the request for 30 s.
    ASSERT_TRUE(window_.RunUntilEnd(std::chrono::seconds(10)));
    EXPECT_TRUE(answeredWhileHeld);
    EXPECT_EQ(window_.end, FakePatchWindow::End::kClosed);
    ASSERT_EQ(window_.questions.size(), 1u);
    EXPECT_EQ(window_.questions[0].text, Message(kMsgConfirmCancel));
    EXPECT_EQ(Stored(L"VERSION"), 6001u);
    EXPECT_FALSE(FileExists(Game(L"VERSION.CFG")));
    EXPECT_FALSE(FileExists(Game(L"SORVANTA06002.zip")));
    EXPECT_FALSE(FileExists(Game(L"d.txt")));
    EXPECT_TRUE(gameStarts_.empty());
}

INSTANTIATE_TEST_SUITE_P(Requests, HeldHeadersTest,
                         ::testing::Values(HeldRequestCase{"SizeQuery", "HEAD"},
                                           HeldRequestCase{"TransferRequest", "GET"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace svt::test
