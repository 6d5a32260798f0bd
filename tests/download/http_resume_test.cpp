// Transfers that break off and go on: a resumable transfer keeps its bytes and a record for the
// next run, which asks only for the rest when the server proves it is the same file; every
// transfer tries again after a failure of the network, continuing what it holds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "download/http_download.h"
#include "download/resume_files.h"
#include "download/transfer_notify.h"
#include "framework/text.h"
#include "framework/unique_handle.h"
#include "tests/download/download_test_support.h"
#include "tests/download/http_job_fixture.h"
#include "tests/support/test_support.h"

namespace svt {
namespace {

using test::Notice;
using test::Tally;
using test::TallyOf;

constexpr std::size_t kSize = 3000000;
// Not a multiple of the chunk: the cut falls inside a read.
constexpr std::size_t kCut = 1300000;

std::vector<std::wstring> ResumeFilesIn(const std::wstring& folder) {
    std::vector<std::wstring> found;
    for (const std::wstring& name : test::FolderEntries(folder))
        if (IsResumeFileName(name)) found.push_back(name);
    return found;
}

std::size_t SentFor(const std::string& key) {
    return std::stoul("0" + test::HttpTestBody("sent/" + key));
}

class ResumeTest : public test::HttpJobTest {
  protected:
    static std::string UniqueKey() {
        return test::CaseName("-" + std::to_string(GetCurrentProcessId()));
    }
    // A transfer of its own job (a run of its own) into "got.bin"; its notices.
    std::vector<Notice> Run(const std::string& remote, int extraAttempts,
                            std::shared_ptr<TransferObserver> observer, bool resumable = true) {
        CHTTPDownload job;
        job.Initialize(window_.hwnd(), test::HttpTestBase());
        job.SetRetryPolicy(extraAttempts, test::kTestRetryPauseMs);
        EXPECT_TRUE(job.Connect());
        window_.Clear();
        EXPECT_TRUE(job.DownloadObserved(remote, "got.bin", std::move(observer), resumable));
        EXPECT_TRUE(window_.WaitForEnds());
        window_.Pump();
        return window_.notices();
    }
    ResumePaths Paths() const { return ResumePathsFor(work_.path(), work_ / L"got.bin"); }
};

// --- The next run, against each answer a server may give ---------------------------------------

struct AnswerCase {
    const char* label;
    std::string mode;     // the fault modes before the file's name ("{key}" for the case's key)
    bool kept;            // the broken run leaves a partial and its record
    bool resumes;         // the next run continues them
    bool changes;         // the server's file is another one at the next run
    std::size_t wasted;   // bytes of an answer that the next run could not use
    bool shortenPartial;  // the partial loses bytes that its record claims (a damaged disk)
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.label; }

class ResumeAnswerTest : public ResumeTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ResumeAnswerTest, NextRunSplicesOnlyBytesOfProvenOrigin) {
    const AnswerCase& c = GetParam();
    const std::string key = UniqueKey();
    const std::string name = test::CaseName(".bin");
    const std::string first = test::PatternBytes(kSize, 61);
    const std::string second = test::PatternBytes(kSize - 7777, 62);
    test::Serve(Widen(name), first);
    test::Serve(Widen(name + ".v2"), second);
    std::string mode = c.mode;
    if (const auto at = mode.find("{key}"); at != std::string::npos) mode.replace(at, 5, key);
    const std::string remote =
        "once/" + key + "/" + std::to_string(kCut) + "/metered/" + key + "/" + mode + name;

    // The run that breaks off: the server closes after kCut bytes, and no retry is allowed.
    const Tally broken = TallyOf(Run(remote, 0, nullptr));
    ASSERT_EQ(broken.end, (Notice{TRANSFER_FAILED, 0}));
    EXPECT_EQ(broken.progress, static_cast<LPARAM>(kCut));
    EXPECT_FALSE(test::FileExists(work_ / L"got.bin"));
    if (!c.kept) {
        EXPECT_TRUE(test::FolderEntries(work_.path()).empty()) << "bytes of unknown origin kept";
    } else {
        ASSERT_EQ(ResumeFilesIn(work_.path()).size(), 2u);
        const std::optional<ResumeRecord> record = ReadResumeRecord(Paths().record);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->durableBytes, kCut);
        EXPECT_EQ(record->fullSize, kSize);
        EXPECT_EQ(record->localPath, "got.bin");
        EXPECT_FALSE(record->validator.empty());
        EXPECT_TRUE(test::ReadFileBytes(Paths().partial) == first.substr(0, kCut));
    }
    if (c.shortenPartial) test::WriteFileBytes(Paths().partial, first.substr(0, kCut / 2));
    const std::size_t sentBefore = SentFor(key);

    // The next run.
    const auto observer = std::make_shared<test::RecordingObserver>();
    const std::vector<Notice> notices = Run(remote, kDefaultExtraAttempts, observer);
    const std::string& final = c.changes ? second : first;
    const LPARAM sum = test::ExpectWellFormed(notices, HTTPClient::kChunkSize);
    EXPECT_EQ(sum, static_cast<LPARAM>(final.size()));
    const Tally next = TallyOf(notices);
    EXPECT_EQ(next.end, (Notice{TRANSFER_DONE, static_cast<LPARAM>(final.size())}));
    EXPECT_EQ(next.resumed, c.resumes ? static_cast<LPARAM>(kCut) : 0);
    EXPECT_TRUE(next.retries.empty());
    EXPECT_TRUE(Local(L"got.bin") == final) << "the file holds wrong bytes";
    EXPECT_TRUE(observer->bytes() == final) << "the observer saw other bytes than the file's";
    EXPECT_EQ(observer->restarts(), 1);
    const std::size_t fetched = c.resumes ? kSize - kCut : final.size();
    EXPECT_EQ(SentFor(key) - sentBefore, fetched + c.wasted);
    EXPECT_EQ(test::FolderEntries(work_.path()), std::vector<std::wstring>{L"got.bin"});
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ResumeAnswerTest,
    ::testing::Values(
        // 206 from the held size, with the ETag that the held bytes came with
        AnswerCase{"SameFileByETag", "", true, true, false, 0, false},
        AnswerCase{"SameFileByLastModified", "lastmodified/", true, true, false, 0, false},
        // nothing proves where the bytes came from: they are not kept at all
        AnswerCase{"NoValidator", "novalidator/", false, false, false, 0, false},
        // 200: the whole file again
        AnswerCase{"RangeIgnored", "norange/", true, false, false, 0, false},
        // If-Range no longer holds: 200 with the new file
        AnswerCase{"FileChanged", "changed/{key}/", true, false, true, 0, false},
        // a 206 that does not continue the held bytes: its one byte is dropped, the file asked
        // for again
        AnswerCase{"RangeStartsElsewhere", "badrange/", true, false, false, 1, false},
        AnswerCase{"OtherFullSize", "badtotal/", true, false, false, 1, false},
        AnswerCase{"RangeRefused", "refuserange/", true, false, false, 0, false},
        AnswerCase{"RecordClaimsMoreThanThePartialHolds", "", true, false, false, 0, true}),
    [](const auto& info) { return std::string(info.param.label); });

// --- Within one run ----------------------------------------------------------------------

class RetryWithinRunTest : public ResumeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RetryWithinRunTest, CutBodyIsContinuedByTheNextAttemptWithoutFetchingAByteTwice) {
    const bool resumable = GetParam();
    const std::string key = UniqueKey() + (resumable ? "-kept" : "-staged");
    const std::string name = test::CaseName(".bin");
    const std::string content = test::PatternBytes(kSize, 63);
    test::Serve(Widen(name), content);
    const std::string remote =
        "once/" + key + "/" + std::to_string(kCut) + "/metered/" + key + "/" + name;

    const auto observer = std::make_shared<test::RecordingObserver>();
    const std::vector<Notice> notices = Run(remote, kDefaultExtraAttempts, observer, resumable);
    EXPECT_EQ(test::ExpectWellFormed(notices, HTTPClient::kChunkSize), static_cast<LPARAM>(kSize));
    const Tally tally = TallyOf(notices);
    EXPECT_EQ(tally.end, (Notice{TRANSFER_DONE, static_cast<LPARAM>(kSize)}));
    EXPECT_EQ(tally.retries, std::vector<LPARAM>{2});
    EXPECT_EQ(tally.resumed, 0) << "every byte was posted as it arrived";
    EXPECT_EQ(SentFor(key), kSize);
    EXPECT_EQ(test::HttpTestBody("answers/" + key),
              "200 -\n206 bytes=" + std::to_string(kCut) + "-\n");
    EXPECT_TRUE(Local(L"got.bin") == content);
    EXPECT_TRUE(observer->bytes() == content);
    EXPECT_EQ(observer->restarts(), 1);
    EXPECT_EQ(test::FolderEntries(work_.path()), std::vector<std::wstring>{L"got.bin"});
}

// Every attempt's body is cut 300,000 bytes after its start: each continues the last one, and
// the fifth one still leaves the file short.
TEST_P(RetryWithinRunTest, LastFailedAttemptEndsTheTransferAndOnlyAResumableOneKeepsItsBytes) {
    const bool resumable = GetParam();
    const std::string name = test::CaseName(".bin");
    const std::string content = test::PatternBytes(kSize, 64);
    test::Serve(Widen(name), content);
    test::WriteFileBytes(work_ / L"got.bin", "previous");
    constexpr std::size_t kPiece = 300000;
    const std::string remote = "cutall/" + std::to_string(kPiece) + "/" + name;

    const std::vector<Notice> notices = Run(remote, kDefaultExtraAttempts, nullptr, resumable);
    const Tally tally = TallyOf(notices);
    EXPECT_EQ(tally.end, (Notice{TRANSFER_FAILED, 0}));
    EXPECT_EQ(tally.retries, (std::vector<LPARAM>{2, 3, 4, 5}));
    EXPECT_EQ(tally.progress, static_cast<LPARAM>(5 * kPiece));
    EXPECT_EQ(Local(L"got.bin"), "previous");
    if (resumable) {
        const std::optional<ResumeRecord> record = ReadResumeRecord(Paths().record);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->durableBytes, 5 * kPiece);
        EXPECT_TRUE(test::ReadFileBytes(Paths().partial) == content.substr(0, 5 * kPiece));
        EXPECT_EQ(ResumeFilesIn(work_.path()).size(), 2u);
    } else {
        EXPECT_EQ(test::FolderEntries(work_.path()), std::vector<std::wstring>{L"got.bin"});
    }
}

INSTANTIATE_TEST_SUITE_P(Transfers, RetryWithinRunTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Resumable" : "Staged"; });

// A cancel during the pause before the next attempt ends the worker, not only the transfer for
// the window: it lets go of the partial it kept.
TEST_F(ResumeTest, CancelDuringThePauseBeforeARetryEndsTheWorker) {
    const std::string name = test::CaseName(".bin");
    test::Serve(Widen(name), test::PatternBytes(kSize, 66));
    constexpr std::size_t kPiece = 300000;
    // Far longer than any wait of this test.
    job_.SetRetryPolicy(kDefaultExtraAttempts, 600000);
    ASSERT_TRUE(job_.DownloadObserved("cutall/" + std::to_string(kPiece) + "/" + name, "got.bin",
                                      nullptr, true));
    const auto retrying = [&] { return !TallyOf(window_.notices()).retries.empty(); };
    for (int i = 0; i < 3000 && !retrying(); ++i) {  // the bound only keeps a broken build going
        window_.Pump();
        Sleep(20);
    }
    ASSERT_TRUE(retrying());
    job_.Cancel("got.bin");
    ASSERT_TRUE(window_.WaitForEnds());
    EXPECT_EQ(TallyOf(window_.notices()).end, (Notice{TRANSFER_CANCELLED, 0}));
    // Only an ended worker has closed the partial.
    bool released = false;
    for (int i = 0; i < 3000 && !released; ++i) {
        released = static_cast<bool>(FileHandle(CreateFileW(
            Paths().partial.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)));
        if (!released) Sleep(20);
    }
    EXPECT_TRUE(released) << "the worker still holds its partial";
    const std::optional<ResumeRecord> record = ReadResumeRecord(Paths().record);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->durableBytes, kPiece);
}

// --- A cancel, then the next run ---------------------------------------------------------

TEST_F(ResumeTest, CancelledTransferKeepsItsBytesAndTheNextRunFetchesOnlyTheRest) {
    const std::string key = UniqueKey();
    const std::string name = test::CaseName(".bin");
    const std::string content = test::PatternBytes(kSize, 65);
    test::Serve(Widen(name), content);
    const std::string remote = "metered/" + key + "/" + name;

    const std::optional<std::string> kept =
        test::CancelInFirstWrite(job_, window_, remote, "got.bin");
    ASSERT_TRUE(kept);
    job_.client().Close();
    const std::size_t held = kept->size();
    const std::optional<ResumeRecord> record =
        test::KeptRecordAfterCancel(work_.path(), L"got.bin");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->durableBytes, held);
    EXPECT_FALSE(test::FileExists(work_ / L"got.bin"));

    const auto observer = std::make_shared<test::RecordingObserver>();
    const Tally next = TallyOf(Run(remote, kDefaultExtraAttempts, observer));
    EXPECT_EQ(next.end, (Notice{TRANSFER_DONE, static_cast<LPARAM>(kSize)}));
    EXPECT_EQ(next.resumed, static_cast<LPARAM>(held));
    EXPECT_EQ(next.progress, static_cast<LPARAM>(kSize - held));
    EXPECT_EQ(test::HttpTestBody("answers/" + key),
              "200 -\n206 bytes=" + std::to_string(held) + "-\n");
    EXPECT_TRUE(Local(L"got.bin") == content);
    EXPECT_TRUE(observer->bytes() == content) << "the kept part is read back for the observer";
    EXPECT_EQ(test::FolderEntries(work_.path()), std::vector<std::wstring>{L"got.bin"});
}

}  // namespace
}  // namespace svt
