// The HTTP job against a server that misbehaves: HEAD refused or without a length, redirect
// chains and loops, bodies that stall, stop or are reset, and cancels of a stalled transfer.
// The stall limit is cut to a few seconds so that a stall shows quickly.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "download/http_download.h"
#include "download/http_request.h"
#include "download/resume_files.h"
#include "download/transfer_notify.h"
#include "framework/text.h"
#include "tests/download/download_test_support.h"
#include "tests/download/http_job_fixture.h"
#include "tests/support/test_support.h"

namespace svt {
namespace {

using namespace std::chrono_literals;
using test::Notice;

constexpr DWORD kTestStallLimitMs = 2000;
// Well above the stall limit: an end that takes this long never came from it.
constexpr auto kEndBound = 30s;
constexpr std::size_t kFileSize = 600000;

class HostileServerTest : public test::HttpJobTest {
  protected:
    void SetUp() override {
        test::HttpJobTest::SetUp();
        job_.client().SetStallLimit(kTestStallLimitMs);
    }
    // Serves a file under a name of this test case; returns the name and its content.
    std::string ServeCaseFile(std::size_t size = kFileSize) {
        const std::string name = test::CaseName(".bin");
        content_ = test::PatternBytes(size, static_cast<unsigned>(size) + 3);
        test::Serve(Widen(name), content_);
        return name;
    }
    std::string content_;
};

// --- Size queries -----------------------------------------------------------------------------

struct SizeCase {
    const char* label;
    std::string prefix;    // the fault modes before the file's name
    std::size_t size;      // of the served file
    std::uint32_t answer;  // what the query returns
    bool stored;           // whether the item takes it
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.prefix; }

class SizeFallbackTest : public HostileServerTest,
                         public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeFallbackTest, AsksWithGetWhenHeadGivesNoLength) {
    const SizeCase& c = GetParam();
    const std::string name = ServeCaseFile(c.size);
    UpdateFileInfo item;
    item.size = 4321;
    EXPECT_EQ(job_.QueryFileSize(c.prefix + name, "unused", &item), c.answer);
    EXPECT_EQ(item.size, c.stored ? c.answer : 4321u);
    window_.Pump();
    EXPECT_TRUE(window_.notices().empty());
    EXPECT_TRUE(test::FolderEntries(work_.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Servers, SizeFallbackTest,
    ::testing::Values(SizeCase{"HeadRefused", "headrefused/", 123457, 123457, true},
                      SizeCase{"HeadWithoutLength", "headnolength/", 123457, 123457, true},
                      // the GET's range is ignored: the whole file's length, its body left unread
                      SizeCase{"RangeIgnored", "headrefused/norange/", 3000000, 3000000, true},
                      // an empty file cannot give its first byte: "bytes */0"
                      SizeCase{"EmptyFile", "headrefused/", 0, 0, true},
                      SizeCase{"NoLengthAtAll", "headrefused/nolength/", 5000, 0, false},
                      SizeCase{"MissingFile", "headrefused/status/404/", 5000, 0, false}),
    [](const auto& info) { return std::string(info.param.label); });

// --- Redirects --------------------------------------------------------------------------------

enum class Operation { kAsync, kSync, kSize };

struct RedirectCase {
    const char* label;
    Operation operation;
};

void PrintTo(const RedirectCase& c, std::ostream* os) { *os << c.label; }

class RedirectTest : public HostileServerTest, public ::testing::WithParamInterface<RedirectCase> {
  protected:
    // True when the operation fetched (or sized) the file.
    bool Run(const std::string& remote) {
        switch (GetParam().operation) {
            case Operation::kAsync: {
                window_.Clear();
                if (!job_.Download(remote, "got.bin", true)) return false;
                EXPECT_TRUE(window_.WaitForEnds(1, kEndBound));
                window_.Pump();
                return !window_.notices().empty() &&
                       window_.notices().back().code == TRANSFER_DONE &&
                       Local(L"got.bin") == content_;
            }
            case Operation::kSync:
                return job_.Download(remote, "got.bin", false) && Local(L"got.bin") == content_;
            case Operation::kSize:
                return job_.QueryFileSize(remote, "got.bin", nullptr) == content_.size();
        }
        return false;
    }
};

TEST_P(RedirectTest, FollowsFiveRedirectsAndNoMore) {
    const std::string name = ServeCaseFile();
    EXPECT_TRUE(Run("redirect/5/" + name));
    DeleteFileW((work_ / L"got.bin").c_str());
    EXPECT_FALSE(Run("redirect/6/" + name));
    EXPECT_FALSE(test::FileExists(work_ / L"got.bin"));
    // A synchronous download's cause goes to the run's log by its fetch (the run's tests).
    if (GetParam().operation != Operation::kSync) {
        EXPECT_EQ(job_.LastFailure().Describe(), "too many redirects");
    }
}

TEST_P(RedirectTest, RedirectLoopEndsAfterSixRequests) {
    const std::string key = test::CaseName("-" + std::to_string(GetCurrentProcessId()));
    const std::string name = ServeCaseFile();
    EXPECT_FALSE(Run("loop/" + key + "/" + name));
    EXPECT_EQ(test::HttpTestBody("hits/" + key), std::to_string(1 + kMaxRedirects));
    EXPECT_TRUE(test::FolderEntries(work_.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Operations, RedirectTest,
                         ::testing::Values(RedirectCase{"Async", Operation::kAsync},
                                           RedirectCase{"Sync", Operation::kSync},
                                           RedirectCase{"SizeQuery", Operation::kSize}),
                         [](const auto& info) { return std::string(info.param.label); });

// --- Bodies that do not arrive ----------------------------------------------------------------

struct BrokenBodyCase {
    const char* label;
    std::string prefix;
};

void PrintTo(const BrokenBodyCase& c, std::ostream* os) { *os << c.prefix; }

class BrokenBodyTest : public HostileServerTest,
                       public ::testing::WithParamInterface<BrokenBodyCase> {};

TEST_P(BrokenBodyTest, AsyncTransferFailsAndKeepsThePreviousFile) {
    const std::string name = ServeCaseFile();
    test::WriteFileBytes(work_ / L"target.bin", "previous");

    ASSERT_TRUE(job_.Download(GetParam().prefix + name, "target.bin", true));
    ASSERT_TRUE(window_.WaitForEnds(1, kEndBound)) << "the transfer never ended";
    window_.Pump();

    EXPECT_EQ(window_.notices().back(), (Notice{TRANSFER_FAILED, 0}));
    EXPECT_EQ(window_.Ends(), 1u);
    EXPECT_EQ(job_.client().ActiveTransferCount(), 0u);
    EXPECT_EQ(Local(L"target.bin"), "previous");
    EXPECT_EQ(test::FolderEntries(work_.path()), std::vector<std::wstring>{L"target.bin"});
}

TEST_P(BrokenBodyTest, SyncFetchFailsAndKeepsThePreviousFile) {
    const std::string name = ServeCaseFile();
    test::WriteFileBytes(work_ / L"target.bin", "previous");

    EXPECT_FALSE(job_.Download(GetParam().prefix + name, "target.bin", false));

    EXPECT_EQ(Local(L"target.bin"), "previous");
    EXPECT_EQ(test::FolderEntries(work_.path()), std::vector<std::wstring>{L"target.bin"});
}

INSTANTIATE_TEST_SUITE_P(Servers, BrokenBodyTest,
                         ::testing::Values(BrokenBodyCase{"StallAfterHeaders", "stall/0/"},
                                           BrokenBodyCase{"StallMidBody", "stall/250000/"},
                                           BrokenBodyCase{"ResetMidBody", "reset/250000/"},
                                           BrokenBodyCase{"CutShort", "cut/250000/"}),
                         [](const auto& info) { return std::string(info.param.label); });

using StallTest = HostileServerTest;

// The platform's own error for a receive that hit its limit (Wine's reports the connection as
// aborted, or in the middle of a body the socket's time-out).
bool GaveUpWaiting(const RequestFailure& failure) {
    return failure.kind == RequestFailure::Kind::kSystem &&
           (failure.code == ERROR_INTERNET_TIMEOUT ||
            failure.code == ERROR_INTERNET_CONNECTION_ABORTED || failure.code == WSAETIMEDOUT);
}

TEST_F(StallTest, NoHeadersFailsEveryOperation) {
    const std::string name = ServeCaseFile();
    test::WriteFileBytes(work_ / L"target.bin", "previous");
    UpdateFileInfo item;
    item.size = 4321;

    // The transfer's worker makes the request, and tells of its failure.
    ASSERT_TRUE(job_.Download("mute/" + name, "target.bin", true));
    ASSERT_TRUE(window_.WaitForEnds(1, kEndBound));
    window_.Pump();
    // Each attempt gives up at the stall limit; the last one ends the transfer.
    const std::vector<Notice> expected{{TRANSFER_RETRY, 2},
                                       {TRANSFER_RETRY, 3},
                                       {TRANSFER_RETRY, 4},
                                       {TRANSFER_RETRY, 5},
                                       {TRANSFER_NOT_STARTED, 0}};
    EXPECT_EQ(window_.notices(), expected);
    EXPECT_TRUE(GaveUpWaiting(job_.LastFailure())) << job_.LastFailure().Describe();
    EXPECT_FALSE(job_.Download("mute/" + name, "target.bin", false));
    EXPECT_EQ(job_.QueryFileSize("mute/" + name, "target.bin", &item), 0u);
    EXPECT_TRUE(GaveUpWaiting(job_.LastFailure())) << job_.LastFailure().Describe();

    EXPECT_EQ(item.size, 4321u);
    EXPECT_EQ(Local(L"target.bin"), "previous");
    EXPECT_EQ(test::FolderEntries(work_.path()), std::vector<std::wstring>{L"target.bin"});
    window_.Pump();
    EXPECT_EQ(window_.notices(), expected);
}

// A server that takes the request and holds back its headers: the caller's thread never waits
// for it, and a cancel ends the wait at once.
class HeldHeadersJobTest : public StallTest {
  protected:
    void SetUp() override {
        StallTest::SetUp();
        // Longer than any bound below: only a wait that does not depend on it can pass.
        job_.client().SetStallLimit(kDefaultStallLimitMs);
        key_ = test::CaseName("-" + std::to_string(GetCurrentProcessId()));
    }
    std::string Quiet(const std::string& verb, const std::string& name) const {
        return "quiet/" + key_ + "/" + verb + "/" + name + "/" + name;
    }
    bool Held() const { return test::HttpTestBody("holding/" + key_) == "1"; }
    bool WaitUntilHeld() const {
        for (int i = 0; i < 500 && !Held(); ++i) Sleep(20);
        return Held();
    }
    std::string key_;
};

TEST_F(HeldHeadersJobTest, TransferStartsWithoutWaitingForTheHeadersAndCancels) {
    const std::string name = ServeCaseFile();
    ASSERT_TRUE(job_.Download(Quiet("GET", name), "target.bin", true));
    // Returned while the server still holds the request.
    EXPECT_TRUE(WaitUntilHeld());
    job_.Cancel("target.bin");
    window_.Pump();
    EXPECT_EQ(window_.notices(), (std::vector<Notice>{{TRANSFER_CANCELLED, 0}}));
    EXPECT_TRUE(test::FolderEntries(work_.path()).empty());
}

TEST_F(HeldHeadersJobTest, SizeQueryRunsAsideAndCancels) {
    const std::string name = ServeCaseFile();
    const std::shared_ptr<PendingSizes> sizes =
        job_.StartSizeQuery({name, Quiet("HEAD", name), name});
    EXPECT_TRUE(WaitUntilHeld());
    EXPECT_FALSE(sizes->Ended());
    sizes->Cancel();
    EXPECT_TRUE(sizes->Ended());
    EXPECT_TRUE(sizes->Cancelled());
    EXPECT_EQ(WaitForSingleObject(sizes->EndEvent(), 0), WAIT_OBJECT_0);
}

TEST_F(HeldHeadersJobTest, SizeQueryAnswersEachFileUpToTheFirstUnknown) {
    const std::string name = ServeCaseFile();
    const std::shared_ptr<PendingSizes> sizes =
        job_.StartSizeQuery({name, "status/404/" + name, name});
    ASSERT_EQ(WaitForSingleObject(sizes->EndEvent(), 30000), WAIT_OBJECT_0);
    const std::vector<PendingSizes::Answer> answers = sizes->Answers();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].size, std::optional<std::uint32_t>(kFileSize));
    EXPECT_FALSE(answers[1].size);
    EXPECT_EQ(answers[1].failure.Describe(), "the server answered HTTP 404");
}

// Pieces half a second apart for three seconds in all: longer than the stall limit, but never
// silent for that long. The bars move as the pieces come, not once a whole chunk has come.
TEST_F(StallTest, SlowButMovingBodyIsNoStall) {
    const std::string name = ServeCaseFile();
    const std::string remote = "drip/500/100000/" + name;

    ASSERT_TRUE(job_.Download(remote, "async.bin", true));
    ASSERT_TRUE(window_.WaitForEnds(1, kEndBound));
    window_.Pump();
    EXPECT_EQ(window_.notices().back(), (Notice{TRANSFER_DONE, static_cast<LPARAM>(kFileSize)}));
    EXPECT_GE(std::count_if(window_.notices().begin(), window_.notices().end(),
                            [](const Notice& n) { return n.code == TRANSFER_PROGRESS; }),
              3)
        << "the bars waited for the file's first chunk";
    EXPECT_TRUE(Local(L"async.bin") == content_);

    ASSERT_TRUE(job_.Download(remote, "sync.bin", false));
    EXPECT_TRUE(Local(L"sync.bin") == content_);
}

// A slow link: the partial is written through every few seconds, not only once a MiB has come, so
// that a kill loses seconds of it.
TEST_F(StallTest, SlowBodyIsWrittenThroughWhileItComes) {
    const std::string name = ServeCaseFile();
    ASSERT_TRUE(job_.DownloadObserved("drip/250/16384/" + name, "got.bin", nullptr, true));
    const ResumePaths paths = ResumePathsFor(work_.path(), work_ / L"got.bin");
    std::optional<ResumeRecord> record;
    const auto deadline = std::chrono::steady_clock::now() + kEndBound;
    while (!record && window_.Ends() == 0 && std::chrono::steady_clock::now() < deadline) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        window_.Pump();
        record = ReadResumeRecord(paths.record);
    }
    ASSERT_TRUE(record) << "nothing was written through while the body came";
    EXPECT_GT(record->durableBytes, 0u);
    EXPECT_LT(record->durableBytes, kFileSize);

    ASSERT_TRUE(window_.WaitForEnds(1, kEndBound));
    window_.Pump();
    EXPECT_EQ(window_.notices().back(), (Notice{TRANSFER_DONE, static_cast<LPARAM>(kFileSize)}));
    EXPECT_TRUE(Local(L"got.bin") == content_);
}

// A body that stops for good after some bytes: the attempt fails at the stall limit, and a
// resumable transfer keeps what came before the stall for the next run, not only whole chunks.
TEST_F(StallTest, StalledBodyKeepsWhatCameBeforeTheStall) {
    constexpr std::uint32_t kBeforeStall = 300000;
    const std::string name = ServeCaseFile();
    job_.SetRetryPolicy(0, test::kTestRetryPauseMs);

    ASSERT_TRUE(job_.DownloadObserved("stallknown/" + std::to_string(kBeforeStall) + "/" + name,
                                      "got.bin", nullptr, true));
    ASSERT_TRUE(window_.WaitForEnds(1, kEndBound));
    window_.Pump();
    EXPECT_EQ(window_.notices().back(), (Notice{TRANSFER_FAILED, 0}));
    EXPECT_TRUE(GaveUpWaiting(job_.LastFailure())) << job_.LastFailure().Describe();
    const ResumePaths paths = ResumePathsFor(work_.path(), work_ / L"got.bin");
    const std::optional<ResumeRecord> record = ReadResumeRecord(paths.record);
    ASSERT_TRUE(record) << "nothing was kept";
    EXPECT_GE(record->durableBytes, kBeforeStall / 2);
    EXPECT_LE(record->durableBytes, kBeforeStall);
    EXPECT_TRUE(test::ReadFileBytes(paths.partial) == content_.substr(0, record->durableBytes));
}

// --- Cancelling a stalled transfer ------------------------------------------------------------

// The stall limit here is long enough to tell a cancel that waits for the stuck read from one
// that does not, and short enough for the stuck worker to end within the test.
constexpr DWORD kCancelStallLimitMs = 4000;
constexpr auto kPromptCancel = 1000ms;

class StalledCancelTest : public HostileServerTest {
  protected:
    void SetUp() override {
        HostileServerTest::SetUp();
        job_.client().SetStallLimit(kCancelStallLimitMs);
    }
    // A body that stalls after its first chunk; the worker reports that chunk and goes on to
    // read the next one, which does not come.
    std::string ServeStallingAfterOneChunk() {
        const std::string name = ServeCaseFile(kStalledSize);
        return "stall/" + std::to_string(HTTPClient::kChunkSize + 100000) + "/" + name;
    }
    bool WaitForFirstChunk() {
        const auto deadline = std::chrono::steady_clock::now() + kEndBound;
        while (std::chrono::steady_clock::now() < deadline) {
            window_.Pump();
            if (!window_.notices().empty()) return true;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
        return false;
    }
    static constexpr std::size_t kStalledSize = 1500000;
};

TEST_F(StalledCancelTest, CancelReturnsPromptlyAndTheWorkerLeavesNothing) {
    const std::string remote = ServeStallingAfterOneChunk();
    test::WriteFileBytes(work_ / L"target.bin", "previous");
    ASSERT_TRUE(job_.Download(remote, "target.bin", true));
    ASSERT_TRUE(WaitForFirstChunk());

    const auto start = std::chrono::steady_clock::now();
    job_.Cancel("target.bin");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, kPromptCancel) << "the cancel waited for the stuck read";
    RecordProperty(
        "cancel_ms",
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));

    const std::vector<Notice> expected{{TRANSFER_PROGRESS, HTTPClient::kChunkSize},
                                       {TRANSFER_CANCELLED, 0}};
    window_.Pump();
    EXPECT_EQ(window_.notices(), expected);
    EXPECT_EQ(Local(L"target.bin"), "previous");

    // The stuck read fails at the stall limit; the worker then drops its stage silently.
    ASSERT_TRUE(test::WaitForFolderEntries(work_.path(), {L"target.bin"}));
    window_.Pump();
    EXPECT_EQ(window_.notices(), expected);
    EXPECT_EQ(Local(L"target.bin"), "previous");
}

TEST_F(StalledCancelTest, DestroyingTheJobDoesNotWaitForTheStuckRead) {
    const std::string remote = ServeStallingAfterOneChunk();
    std::optional<CHTTPDownload> job;
    job.emplace();
    job->Initialize(window_.hwnd(), test::HttpTestBase());
    ASSERT_TRUE(job->Connect());
    job->client().SetStallLimit(kCancelStallLimitMs);
    ASSERT_TRUE(job->Download(remote, "target.bin", true));
    ASSERT_TRUE(WaitForFirstChunk());

    const auto start = std::chrono::steady_clock::now();
    job.reset();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, kPromptCancel) << "the job's end waited for the stuck read";
    window_.Pump();
    EXPECT_EQ(window_.notices().back(), (Notice{TRANSFER_CANCELLED, 0}));

    // The worker outlives its client and must not touch it when its read fails.
    ASSERT_TRUE(test::WaitUntilEmpty(work_.path()));
    window_.Pump();
    EXPECT_EQ(window_.Ends(), 1u);
}

}  // namespace
}  // namespace svt
