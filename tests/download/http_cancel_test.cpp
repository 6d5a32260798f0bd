// Cancelling asynchronous HTTP transfers: through the cancel event, by local path, and by
// destroying the job. Slow bodies come from the test server's /slow/<key>/ mode, which keeps a
// transfer running until the test releases the key.
#include <gtest/gtest.h>

#include "download/http_download.h"
#include "download/http_request.h"
#include "download/transfer_notify.h"
#include "framework/text.h"
#include "tests/download/download_test_support.h"
#include "tests/download/http_job_fixture.h"
#include "tests/support/test_support.h"

namespace svt {
namespace {

using test::Notice;
using test::WaitUntilEmpty;

// Large enough that a slow body runs for seconds unless released.
constexpr std::size_t kSlowSize = 16 * 1024 * 1024;

class HttpCancelTest : public test::HttpJobTest {
  protected:
    // Released keys stay released for the server's lifetime: every run needs its own.
    static std::string UniqueKey(const std::string& suffix) {
        return test::CaseName("-" + std::to_string(GetCurrentProcessId()) + suffix);
    }
    // Serves a slow file and returns the remote name that fetches it.
    std::string ServeSlow(const std::string& key) {
        content_ = test::PatternBytes(kSlowSize, 21);
        test::Serve(Widen(key) + L".bin", content_);
        keys_.push_back(key);
        return "slow/" + key + "/" + key + ".bin";
    }
    void Release(const std::string& key) { ASSERT_TRUE(test::HttpTestGet("release/" + key)); }
    void TearDown() override {
        // A cancelled body would otherwise trickle on in the server for seconds.
        for (const auto& key : keys_) test::HttpTestGet("release/" + key);
        test::HttpJobTest::TearDown();
    }

    std::string content_;
    std::vector<std::string> keys_;
};

TEST_F(HttpCancelTest, CancelBeforeTheFirstReadKeepsThePreviousFileAndPostsOnlyCancelled) {
    test::Serve(L"c-before.bin", test::PatternBytes(500000, 22));
    test::WriteFileBytes(work_ / L"before.bin", "previous");
    const std::string url = job_.UrlFor("c-before.bin");
    auto record = NewTransferRecord();
    ASSERT_TRUE(record);
    record->remote = url;
    record->localPath = "before.bin";
    record->window = window_.hwnd();
    HttpResponse response = OpenFreshUrl(job_.client().session(), url, kDefaultStallLimitMs);
    ASSERT_TRUE(response);
    record->remoteConnection = std::move(response.connection);
    record->remoteFile = std::move(response.request);
    // The body is open already; the worker's request is this one.
    record->opener = [](THREADCALLBACK_ARGS&, const HeldBytes&) {
        BodyOpen body;
        body.fullSize = 500000;
        return body;
    };
    record->chunkSize = HTTPClient::kChunkSize;
    record->createFolders = true;
    SetEvent(record->cancelEvent.get());
    ASSERT_TRUE(job_.client().StartWorker(std::move(record)));

    ASSERT_TRUE(window_.WaitForEnds());
    job_.Cancel("before.bin");  // the worker has ended: returns at once
    window_.Pump();
    EXPECT_EQ(window_.notices(), (std::vector<Notice>{{TRANSFER_CANCELLED, 0}}));
    EXPECT_EQ(Local(L"before.bin"), "previous");
    EXPECT_EQ(test::FolderEntries(work_.path()), std::vector<std::wstring>{L"before.bin"});
    EXPECT_EQ(job_.client().ActiveTransferCount(), 1u) << "kept until the client closes";
    job_.client().Close();
    EXPECT_EQ(job_.client().ActiveTransferCount(), 0u);
}

TEST_F(HttpCancelTest, CancelStopsARunningTransferAndLeavesNoFile) {
    ASSERT_TRUE(job_.Download(ServeSlow(UniqueKey("")), "slow.bin", true));
    job_.Cancel("slow.bin");
    // A worker amid a read may end after Cancel returned; once its stage is gone it is done.
    ASSERT_TRUE(WaitUntilEmpty(work_.path()));
    window_.Pump();
    const auto& notices = window_.notices();
    test::ExpectWellFormed(notices, HTTPClient::kChunkSize);
    EXPECT_EQ(notices.back(), (Notice{TRANSFER_CANCELLED, 0}));
    EXPECT_EQ(window_.Ends(), 1u);
    EXPECT_EQ(job_.client().ActiveTransferCount(), 1u);
    job_.client().Close();
    EXPECT_EQ(job_.client().ActiveTransferCount(), 0u);
}

TEST_F(HttpCancelTest, CancelOfTwoTransfersWithOneLocalPathStopsTheFirstStarted) {
    // The same local path text names two files: each transfer resolves it against the current
    // directory of its start.
    CreateDirectoryW((work_ / L"first").c_str(), nullptr);
    CreateDirectoryW((work_ / L"second").c_str(), nullptr);
    const std::string firstKey = UniqueKey("-1");
    const std::string secondKey = UniqueKey("-2");
    SetCurrentDirectoryW((work_ / L"first").c_str());
    ASSERT_TRUE(job_.Download(ServeSlow(firstKey), "same.bin", true));
    SetCurrentDirectoryW((work_ / L"second").c_str());
    ASSERT_TRUE(job_.Download(ServeSlow(secondKey), "same.bin", true));
    SetCurrentDirectoryW(work_.path().c_str());

    job_.Cancel("same.bin");
    Release(secondKey);
    ASSERT_TRUE(window_.WaitForEnds(2));
    window_.Pump();

    std::vector<WPARAM> ends;
    for (const Notice& notice : window_.notices())
        if (test::IsEnd(notice)) ends.push_back(notice.code);
    EXPECT_EQ(ends, (std::vector<WPARAM>{TRANSFER_CANCELLED, TRANSFER_DONE}));
    EXPECT_FALSE(test::FileExists(work_ / L"first\\same.bin"));
    EXPECT_TRUE(Local(L"second\\same.bin") == content_);
    EXPECT_EQ(job_.client().ActiveTransferCount(), 1u) << "the cancelled record remains";
    job_.client().Close();
    EXPECT_EQ(job_.client().ActiveTransferCount(), 0u);
}

TEST_F(HttpCancelTest, CancelMatchesOnlyAnActiveTransferWithTheExactPath) {
    const std::string key = UniqueKey("");
    ASSERT_TRUE(job_.Download(ServeSlow(key), "slow.bin", true));
    job_.Cancel("other.bin");
    job_.Cancel("SLOW.bin");  // the comparison is case-sensitive
    Release(key);
    ASSERT_TRUE(window_.WaitForEnds());
    window_.Pump();
    EXPECT_EQ(window_.notices().back(), (Notice{TRANSFER_DONE, static_cast<LPARAM>(kSlowSize)}));
    EXPECT_EQ(job_.client().ActiveTransferCount(), 0u);
    job_.Cancel("slow.bin");  // completed: no record any more, returns at once
    window_.Pump();
    EXPECT_EQ(window_.Ends(), 1u);
}

TEST_F(HttpCancelTest, DestroyingTheJobCancelsItsRunningTransfer) {
    {
        CHTTPDownload job;
        job.Initialize(window_.hwnd(), test::HttpTestBase());
        ASSERT_TRUE(job.Connect());
        ASSERT_TRUE(job.Download(ServeSlow(UniqueKey("")), "slow.bin", true));
    }
    window_.Pump();
    ASSERT_FALSE(window_.notices().empty());
    EXPECT_EQ(window_.notices().back(), (Notice{TRANSFER_CANCELLED, 0}));
    EXPECT_EQ(window_.Ends(), 1u);
}

}  // namespace
}  // namespace svt
