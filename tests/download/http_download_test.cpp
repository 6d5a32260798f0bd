// The HTTP job against the loopback test server: asynchronous transfers and their messages,
// local paths, error statuses and short bodies, synchronous downloads and size queries.
#include <gtest/gtest.h>

#include "download/http_download.h"
#include "download/transfer_notify.h"
#include "framework/text.h"
#include "tests/download/download_test_support.h"
#include "tests/download/http_job_fixture.h"
#include "tests/support/test_support.h"

namespace svt {
namespace {

using test::Notice;

// Turns a local path given to the job into the form read below the work folder: slashes become
// backslashes and every leading backslash goes, so "\data\lead.bin" and "/data/lead.bin" both give
// "data\lead.bin", and a path of only backslashes ends empty.
std::wstring WindowsForm(const std::string& local) {
    std::wstring path = Widen(local);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    while (!path.empty() && path.front() == L'\\') path.erase(0, 1);
    return path;
}

// --- Asynchronous transfers ------------------------------------------------------------------

struct AsyncCase {
    const char* label;
    std::wstring served;  // below the served folder
    std::string request;  // the remote name given to the job
    std::string local;    // the local path given to the job
    std::size_t size;     // of the served file
    // TRANSFER_DONE means the local file must equal the served bytes; any other end means no file
    // and no temporary file may be left.
    WPARAM end;           // the transfer's last message
};

// Google Test prints this in a failing case's name instead of dumping the struct's bytes.
void PrintTo(const AsyncCase& c, std::ostream* os) {
    *os << c.request << " -> " << c.local << " (" << c.size << " bytes)";
}

class AsyncTransferTest : public test::HttpJobTest,
                          public ::testing::WithParamInterface<AsyncCase> {};

// Serves the case's file, starts one asynchronous transfer, waits for its single end message and
// then pumps the window so that every posted notice is collected before the checks.
TEST_P(AsyncTransferTest, WritesTheBodyAndReportsEachChunk) {
    const AsyncCase& c = GetParam();
    const std::string content = test::PatternBytes(c.size, static_cast<unsigned>(c.size));
    test::Serve(c.served, content);
    // Taken before the transfer so that the check below shows the transfer puts the process's
    // current folder back as it found it.
    const std::wstring folderBefore = test::CurrentFolder();

    ASSERT_TRUE(job_.Download(c.request, c.local, true));
    ASSERT_TRUE(window_.WaitForEnds());
    window_.Pump();

    const auto& notices = window_.notices();
    // The helper's result is compared with the file's size below when the transfer fails.
    const LPARAM sum = test::ExpectWellFormed(notices, HTTPClient::kChunkSize);
    EXPECT_EQ(notices.back().code, c.end);
    EXPECT_EQ(window_.Ends(), 1u);
    // A finished transfer frees its record at once; the cancel tests show a cancelled one is kept
    // until the client closes.
    EXPECT_EQ(job_.client().ActiveTransferCount(), 0u) << "the record is released";
    EXPECT_EQ(test::CurrentFolder(), folderBefore);
    const std::string written = Local(WindowsForm(c.local));
    if (c.end == TRANSFER_DONE) {
        EXPECT_EQ(notices.back().value, static_cast<LPARAM>(c.size));
        EXPECT_TRUE(written == content) << "the local file differs from the served one";
    } else {
        // Cast because LPARAM is signed; for CutShort the server stops at 700,000 of 2,000,000
        // bytes, so the reported sum must stay below the announced size.
        EXPECT_LT(static_cast<std::size_t>(sum), c.size);
        EXPECT_FALSE(test::FileExists(work_ / WindowsForm(c.local))) << "a partial file was kept";
        EXPECT_TRUE(test::FolderEntries(work_.path()).empty()) << "a temporary file was left";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, AsyncTransferTest,
    ::testing::Values(
        AsyncCase{"Plain", L"a-plain.bin", "a-plain.bin", "plain.bin", 2500000, TRANSFER_DONE},
        AsyncCase{"WholeChunks", L"a-whole.bin", "a-whole.bin", "whole.bin", 3 * 1024000,
                  TRANSFER_DONE},
        // a known length of 0: an empty file and only TRANSFER_DONE with 0
        AsyncCase{"Empty", L"a-empty.bin", "a-empty.bin", "empty.bin", 0, TRANSFER_DONE},
        // no length: the body is read to its end
        AsyncCase{"NoLength", L"a-nolength.bin", "nolength/a-nolength.bin", "nolength.bin", 1500000,
                  TRANSFER_DONE},
        AsyncCase{"NoLengthEmpty", L"a-nolength0.bin", "nolength/a-nolength0.bin", "nl0.bin", 0,
                  TRANSFER_DONE},
        AsyncCase{"Chunked", L"a-chunked.bin", "chunked/a-chunked.bin", "chunked.bin", 1100000,
                  TRANSFER_DONE},
        // the server closes after 700,000 of 2,000,000 announced bytes
        AsyncCase{"CutShort", L"a-cut.bin", "cut/700000/a-cut.bin", "cut.bin", 2000000,
                  TRANSFER_FAILED},
        AsyncCase{"SlashFolders", L"a-slash.bin", "a-slash.bin", "one/two/slash.bin", 300000,
                  TRANSFER_DONE},
        AsyncCase{"BackslashFolders", L"a-back.bin", "a-back.bin", "one\\two\\back.bin", 300000,
                  TRANSFER_DONE},
        // the file check's local names begin with a backslash
        AsyncCase{"LeadingBackslash", L"a-lead.bin", "a-lead.bin", "\\data\\lead.bin", 1000,
                  TRANSFER_DONE},
        // "\" in a remote name is a folder; Korean and spaces travel percent-encoded
        AsyncCase{"KoreanNames", L"한글 폴더\\패치 파일.bin", "한글 폴더\\패치 파일.bin",
                  "자료\\패치.bin", 200000, TRANSFER_DONE}),
    [](const auto& info) { return std::string(info.param.label); });

// --- Local paths that cannot be written --------------------------------------------------------

enum class InTheWay { kNothing, kFolder, kFile };

// A local path the job must refuse: each case expects a file error and then TRANSFER_DONE with 0,
// and no progress notices.
struct RefusedCase {
    const char* label;
    std::string local;
    InTheWay inTheWay;  // made at the local path's first name before the transfer
    // A place outside the work folder that the file must not reach: absolute with a drive,
    // otherwise relative to the work folder.
    std::wstring mustNotExist;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << '"' << c.local << '"'; }

class LocalFileErrorTest : public test::HttpJobTest,
                           public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(LocalFileErrorTest, ReportsFileErrorThenDoneWithZero) {
    const RefusedCase& c = GetParam();
    test::Serve(L"refused.bin", test::PatternBytes(5000, 7));
    // The local path up to its first slash or backslash, or the whole path when it has none
    // (npos): "blocker/f.bin" gives "blocker", "taken" gives "taken", and the UNC case gives "",
    // which is never used because that case puts nothing in the way.
    const std::wstring first = Widen(c.local.substr(0, c.local.find_first_of("/\\")));
    // A folder named "taken" sits where the file itself must go; a file named "blocker" sits where
    // a folder must be created.
    if (c.inTheWay == InTheWay::kFolder) CreateDirectoryW((work_ / first).c_str(), nullptr);
    if (c.inTheWay == InTheWay::kFile) test::WriteFileBytes(work_ / first, "in the way");

    ASSERT_TRUE(job_.Download("refused.bin", c.local, true));
    ASSERT_TRUE(window_.WaitForEnds());
    window_.Pump();

    // Exactly these two notices, in this order: the refusal posts no progress before its file
    // error.
    EXPECT_EQ(window_.notices(),
              (std::vector<Notice>{{TRANSFER_FILE_ERROR, 0}, {TRANSFER_DONE, 0}}));
    EXPECT_EQ(job_.client().ActiveTransferCount(), 0u);
    if (!c.mustNotExist.empty()) {
        // A colon marks a drive path such as "C:\svt-escaped-drive.bin"; anything else is joined
        // to the work folder, so "..\svt-escaped-parent.bin" checks the work folder's parent.
        const bool absolute = c.mustNotExist.find(L':') != std::wstring::npos;
        EXPECT_FALSE(test::FileExists(absolute ? c.mustNotExist : work_ / c.mustNotExist));
    }
    // The file in the way must come through with its bytes unchanged.
    if (c.inTheWay == InTheWay::kFile) {
        EXPECT_EQ(Local(first), "in the way");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, LocalFileErrorTest,
    ::testing::Values(RefusedCase{"ParentFolder", "..\\svt-escaped-parent.bin", InTheWay::kNothing,
                                  L"..\\svt-escaped-parent.bin"},
                      RefusedCase{"Drive", "C:\\svt-escaped-drive.bin", InTheWay::kNothing,
                                  L"C:\\svt-escaped-drive.bin"},
                      RefusedCase{"Unc", "\\\\127.0.0.1\\share\\f.bin", InTheWay::kNothing, L""},
                      RefusedCase{"FolderInTheWay", "taken", InTheWay::kFolder, L""},
                      RefusedCase{"FileInTheWay", "blocker/f.bin", InTheWay::kFile, L""}),
    [](const auto& info) { return std::string(info.param.label); });

// --- Error statuses and unreachable servers ---------------------------------------------------

struct StartFailureCase {
    const char* label;
    std::string server;  // empty: the test server
    std::string remote;
    std::string cause;  // as the log gives it
    LPARAM status;      // the server's, 0 when it gave none
    // When true, the test expects a TRANSFER_RETRY notice for each extra attempt before the final
    // failure.
    bool retried;       // a failure of the network or the server, tried again
};

// The server part is empty for every case served by the test server, so only the remote name shows
// for those.
void PrintTo(const StartFailureCase& c, std::ostream* os) { *os << c.server << c.remote; }

class StartFailureTest : public test::HttpJobTest,
                         public ::testing::WithParamInterface<StartFailureCase> {};

// Uses its own job rather than the fixture's because the Refused case needs another server, and
// the retry pause is cut to the test's short one.
TEST_P(StartFailureTest, IsAFailureNeverAFile) {
    const StartFailureCase& c = GetParam();
    CHTTPDownload job;
    job.Initialize(window_.hwnd(), c.server.empty() ? test::HttpTestBase() : c.server);
    job.SetRetryPolicy(kDefaultExtraAttempts, test::kTestRetryPauseMs);
    ASSERT_TRUE(job.Connect());

    // The worker makes the request and tells that it got no file, and why; a failure that
    // another attempt may not meet is tried again first.
    ASSERT_TRUE(job.Download(c.remote, "x.bin", true));
    ASSERT_TRUE(window_.WaitForEnds());
    window_.Pump();
    std::vector<test::Notice> expected;
    // The retry notices count attempts from 2: with three extra attempts they would carry 2, 3 and
    // 4, followed by the final TRANSFER_NOT_STARTED.
    if (c.retried)
        for (LPARAM attempt = 2; attempt <= 1 + kDefaultExtraAttempts; ++attempt)
            expected.push_back({TRANSFER_RETRY, attempt});
    // Carries the server's status, or 0 when the connection itself failed.
    expected.push_back({TRANSFER_NOT_STARTED, c.status});
    EXPECT_EQ(window_.notices(), expected);
    EXPECT_EQ(job.LastFailure().Describe(), c.cause);
    EXPECT_EQ(job.client().ActiveTransferCount(), 0u);
    EXPECT_FALSE(test::FileExists(work_ / L"x.bin"));

    // 4321 is a marker: a failed size query must return 0, leave the item's size alone and record
    // the same cause as the transfer.
    UpdateFileInfo item;
    item.size = 4321;
    EXPECT_EQ(job.QueryFileSize(c.remote, "x.bin", &item), 0u);
    EXPECT_EQ(item.size, 4321u);
    EXPECT_EQ(job.LastFailure().Describe(), c.cause);

    // A failed synchronous download must keep the previous file and leave no temporary entry
    // beside it.
    test::WriteFileBytes(work_ / L"x.bin", "previous");
    EXPECT_FALSE(job.Download(c.remote, "x.bin", false));
    EXPECT_EQ(Local(L"x.bin"), "previous");
    EXPECT_EQ(test::FolderEntries(work_.path()), std::vector<std::wstring>{L"x.bin"});

    // Neither the size query nor the synchronous download may post anything, so the count stays at
    // the asynchronous transfer's notices.
    window_.Pump();
    EXPECT_EQ(window_.notices().size(), expected.size());
}

INSTANTIATE_TEST_SUITE_P(
    Responses, StartFailureTest,
    ::testing::Values(StartFailureCase{"NotFound", "", "no-such-file.bin",
                                       "the server answered HTTP 404", 404, false},
                      StartFailureCase{"Forbidden", "", "status/403/x.bin",
                                       "the server answered HTTP 403", 403, false},
                      StartFailureCase{"ServerError", "", "status/500/x.bin",
                                       "the server answered HTTP 500", 500, true},
                      StartFailureCase{"Unavailable", "", "status/503/x.bin",
                                       "the server answered HTTP 503", 503, true},
                      // nothing listens on port 1
                      StartFailureCase{"Refused", "http://127.0.0.1:1/", "x.bin",
                                       "WinINet error 12029 (cannot connect)", 0, true}),
    [](const auto& info) { return std::string(info.param.label); });

// --- Synchronous downloads --------------------------------------------------------------------

using FetchNowTest = test::HttpJobTest;

// The single folder entry shows the replacement left no temporary file behind.
TEST_F(FetchNowTest, ReplacesThePreviousFileAndPostsNothing) {
    const std::string content = test::PatternBytes(1500000, 11);
    test::Serve(L"s-plain.bin", content);
    test::WriteFileBytes(work_ / L"s.bin", "previous");
    ASSERT_TRUE(job_.Download("s-plain.bin", "s.bin", false));
    EXPECT_TRUE(Local(L"s.bin") == content);
    EXPECT_EQ(test::FolderEntries(work_.path()), std::vector<std::wstring>{L"s.bin"});
    window_.Pump();
    EXPECT_TRUE(window_.notices().empty()) << "a synchronous download posts nothing";
}

// The path is absolute, so it is read directly instead of through the work-folder helper; the body
// comes without a length and must still be read to its end.
TEST_F(FetchNowTest, TakesAnAbsolutePathAndABodyWithoutLength) {
    const std::string content = test::PatternBytes(300000, 12);
    test::Serve(L"s-nolength.bin", content);
    const std::wstring target = work_ / L"Update.ini";
    ASSERT_TRUE(job_.Download("nolength/s-nolength.bin", Narrow(target), false));
    EXPECT_TRUE(test::ReadFileBytes(target) == content);
}

// The server stops after 500,000 of the 2,000,000 announced bytes, so the download fails.
TEST_F(FetchNowTest, BodyCutShortKeepsThePreviousFile) {
    test::Serve(L"s-cut.bin", test::PatternBytes(2000000, 13));
    test::WriteFileBytes(work_ / L"s.bin", "previous");
    EXPECT_FALSE(job_.Download("cut/500000/s-cut.bin", "s.bin", false));
    EXPECT_EQ(Local(L"s.bin"), "previous");
    EXPECT_EQ(test::FolderEntries(work_.path()), std::vector<std::wstring>{L"s.bin"})
        << "no temporary file is left behind";
}

// Unlike an asynchronous transfer, which creates missing folders, a synchronous download fails
// when its folder is absent and creates nothing.
TEST_F(FetchNowTest, CreatesNoFolders) {
    test::Serve(L"s-folder.bin", "x");
    EXPECT_FALSE(job_.Download("s-folder.bin", "missing\\s.bin", false));
    EXPECT_FALSE(test::FileExists(work_ / L"missing"));
}

// --- Size queries -----------------------------------------------------------------------------

using SizeQueryTest = test::HttpJobTest;

// 123457 comes from the response's length; it is both returned and stored in the item.
TEST_F(SizeQueryTest, ReturnsAndStoresTheContentLength) {
    test::Serve(L"q-plain.bin", test::PatternBytes(123457, 14));
    UpdateFileInfo item;
    EXPECT_EQ(job_.QueryFileSize("q-plain.bin", "unused", &item), 123457u);
    EXPECT_EQ(item.size, 123457u);
}

// Neither a body without a length nor a chunked one gives a size, so both calls return 0 and the
// item keeps 99 across both.
TEST_F(SizeQueryTest, WithoutContentLengthIsUnknown) {
    test::Serve(L"q-nolength.bin", test::PatternBytes(5000, 15));
    UpdateFileInfo item;
    item.size = 99;
    EXPECT_EQ(job_.QueryFileSize("nolength/q-nolength.bin", "unused", &item), 0u);
    EXPECT_EQ(job_.QueryFileSize("chunked/q-nolength.bin", "unused", &item), 0u);
    EXPECT_EQ(item.size, 99u);
}

// --- Connection state -------------------------------------------------------------------------

TEST(HttpConnectionTest, UnconnectedJobFailsAndSecondConnectIsRefused) {
    // Builds its own window and job because the fixture's job is already connected.
    test::NotifyWindow window;
    CHTTPDownload job;
    job.Initialize(window.hwnd(), test::HttpTestBase());
    UpdateFileInfo item;
    // Before Connect, every operation fails at once: both kinds of download and the size query.
    EXPECT_FALSE(job.Download("x.bin", "x.bin", true));
    EXPECT_FALSE(job.Download("x.bin", "x.bin", false));
    EXPECT_EQ(job.QueryFileSize("x.bin", "x.bin", &item), 0u);
    EXPECT_TRUE(job.Connect());
    // A second Connect is refused, but the connection made by the first one stays open.
    EXPECT_FALSE(job.Connect());
    EXPECT_TRUE(job.client().connected());
}

}  // namespace
}  // namespace svt
