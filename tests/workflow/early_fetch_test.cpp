// The run's first fetch started at the process start, before the window: the run takes it over
// when it asks for the same file from the same server, and its requests and ends are those of a
// run that fetched everything itself.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "launch/message_table.h"
#include "tests/download/download_test_support.h"
#include "tests/workflow/patch_run_fixture.h"
#include "workflow/early_fetch.h"

namespace svt::test {
namespace {

constexpr char kTakenOver[] = "fetch of Update.ini taken over from the start";

class EarlyFetchTest : public PatchRunTest {
  protected:
    // The host the run is given.
    std::string RunHost() const { return HttpTestHost() + "/" + serverMode_ + name_; }
    std::unique_ptr<EarlyFetch> StartEarly(const std::string& host) {
        return std::make_unique<EarlyFetch>(host, key_, stallLimitMs_);
    }
    int Hits(const std::string& key) const { return std::stoi("0" + HttpTestBody("hits/" + key)); }
    // The fetch is under way on its own thread; its file appears once the whole body is in.
    bool WaitForFile(const std::wstring& path) const {
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!FileExists(path)) {
            if (std::chrono::steady_clock::now() > bound) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
};

// Whoever fetches the manifest, the server sees it asked for once, then the file check list.
struct Taking {
    const char* name;
    bool early;       // an early fetch was started
    bool sameServer;  // ... for the run's server
    bool takenOver;
};
constexpr Taking kTakings[] = {
    {"NoEarlyFetch", false, false, false},
    {"EarlyFetchOfTheRunsServer", true, true, true},
    {"EarlyFetchOfAnotherServer", true, false, false},
};

void PrintTo(const Taking& taking, std::ostream* os) { *os << taking.name; }

class EarlyFetchTakingTest : public EarlyFetchTest, public ::testing::WithParamInterface<Taking> {};

TEST_P(EarlyFetchTakingTest, RunAsksTheServerForEachFileOnce) {
    const Taking& taking = GetParam();
    const std::string key = name_ + "-" + taking.name;
    serverMode_ = "counted/" + key + "/";
    PublishedSet set;
    set.packageLines = "";
    Publish(set);
    std::unique_ptr<EarlyFetch> early;
    if (taking.early) {
        early = StartEarly(
            taking.sameServer ? RunHost() : HttpTestHost() + "/counted/" + key + "-other/" + name_);
        ASSERT_EQ(early->Started(), 1u);
        // Taken over after its end or while it comes: the run waits for it either way.
        if (taking.sameServer) {
            ASSERT_TRUE(WaitForFile(Game(L"Update.ini")));
        }
    }
    StartRun();
    ASSERT_TRUE(RunUntilReady());
    EXPECT_TRUE(window_.questions.empty());
    EXPECT_EQ(LogText().find(kTakenOver) != std::string::npos, taking.takenOver) << LogText();
    EXPECT_EQ(Hits(key), 2) << "Update.ini and PackageInfo.txt, once each";
    early.reset();
    EXPECT_FALSE(FileExists(Game(L"Update.ini")));
}

INSTANTIATE_TEST_SUITE_P(Takings, EarlyFetchTakingTest, ::testing::ValuesIn(kTakings),
                         [](const auto& info) { return std::string(info.param.name); });

// A run that never gets as far as its manifest (another instance, a failed start) leaves
// nothing of the early fetch in the game folder.
TEST_F(EarlyFetchTest, UntakenFetchLeavesNoFile) {
    Publish(PublishedSet{});
    std::unique_ptr<EarlyFetch> early = StartEarly(RunHost());
    ASSERT_TRUE(WaitForFile(Game(L"Update.ini")));
    early.reset();
    EXPECT_FALSE(FileExists(Game(L"Update.ini")));
}

// The early fetch failed: the run's manifest step handles it as its own failed fetch.
TEST_F(EarlyFetchTest, FailedEarlyFetchFailsTheRunAsItsOwnWould) {
    Publish(PublishedSet{});
    Unserve(L"Update.ini");
    const std::unique_ptr<EarlyFetch> early = StartEarly(RunHost());
    StartRun();
    ASSERT_TRUE(window_.RunUntilEnd());
    EXPECT_TRUE(window_.Asked(std::string(Message(kMsgDownloadFailed))));
    const std::string log = LogText();
    EXPECT_NE(log.find(kTakenOver), std::string::npos) << log;
    EXPECT_NE(log.find("fetch of Update.ini failed: the server answered HTTP 404"),
              std::string::npos)
        << log;
    EXPECT_TRUE(gameStarts_.empty());
}

// Without a server or a game folder to fetch into, nothing starts; the run's own steps tell.
TEST_F(EarlyFetchTest, NothingStartsWithoutServerOrGameFolder) {
    EXPECT_EQ(StartEarly("bad host:x")->Started(), 0u);
    ASSERT_EQ(RegDeleteKeyValueW(HKEY_CURRENT_USER, key_.c_str(), L"PATH"), ERROR_SUCCESS);
    EXPECT_EQ(StartEarly(RunHost())->Started(), 0u);
}

}  // namespace
}  // namespace svt::test
