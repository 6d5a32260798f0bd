// The FTP job against a real FTP server on loopback: login, lookups in listings, synchronous
// and asynchronous downloads below "/SORVANTA".
#include <gtest/gtest.h>

#include <numeric>

#include "download/ftp_download.h"
#include "download/resume_files.h"
#include "download/transfer_notify.h"
#include "framework/text.h"
#include "tests/download/download_test_support.h"
#include "tests/download/http_job_fixture.h"
#include "tests/support/test_support.h"

namespace svt {
namespace {

using test::Notice;

// --- Login -----------------------------------------------------------------------------------

struct LoginCase {
    // connects is the expected result both of Connect and of connected() afterwards.
    const char* label;
    const char* user;
    const char* password;
    bool connects;
};

// Used in failure messages in place of gtest's byte dump of the struct.
void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.user << " / " << c.password; }

class FtpLoginTest : public ::testing::TestWithParam<LoginCase> {};

// Return value and later state must agree, so a refused login has to leave the client
// disconnected.
TEST_P(FtpLoginTest, LogsInAsExpected) {
    // A bare client on the FTP test server's port, outside any job.
    FTPClient client;
    EXPECT_EQ(
        client.Connect("127.0.0.1", GetParam().user, GetParam().password, test::FtpTestPort()),
        GetParam().connects);
    EXPECT_EQ(client.connected(), GetParam().connects);
}

INSTANTIATE_TEST_SUITE_P(
    Accounts, FtpLoginTest,
    ::testing::Values(LoginCase{"Account", "r5fjykhiab", "!k4mirelant!", true},
                      // the name is sent lower-cased
                      LoginCase{"UpperCaseName", "R5FJYKHIAB", "!k4mirelant!", true},
                      LoginCase{"WrongPassword", "r5fjykhiab", "!k4mirelant", false},
                      // anonymous in any case logs in without the given password
                      LoginCase{"Anonymous", "anonymous", "", true},
                      LoginCase{"AnonymousMixedCase", "AnonyMous", "not-a-password", true}),
    [](const auto& info) { return std::string(info.param.label); });

// A connected client refuses a second Connect but keeps its first session.
TEST(FtpClientTest, SecondConnectOnConnectedClientFails) {
    FTPClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", "anonymous", "", test::FtpTestPort()));
    EXPECT_FALSE(client.Connect("127.0.0.1", "anonymous", "", test::FtpTestPort()));
    EXPECT_TRUE(client.connected());
}

// --- The job ---------------------------------------------------------------------------------

class FtpJobTest : public ::testing::Test {
  protected:
    // Each test starts with the job set to the loopback FTP host and connected, with the temporary
    // folder current so local names land in work_.
    void SetUp() override {
        ASSERT_NE(test::FtpTestPort(), 0) << "the FTP test server is not running";
        ASSERT_TRUE(SetCurrentDirectoryW(work_.path().c_str()));
        job_.Initialize(window_.hwnd(), test::FtpTestHost());
        ASSERT_TRUE(job_.Connect());
    }

    // Reads a downloaded file from the temporary folder by its narrow name.
    std::string Local(const std::string& name) const {
        return test::ReadFileBytes(work_ / Widen(name));
    }

    test::TempDir work_;
    test::NotifyWindow window_;
    CFTPDownload job_;
};

// Connect on an already connected job succeeds again, unlike FTPClient::Connect above, and the
// job's client is connected afterwards.
TEST_F(FtpJobTest, ConnectStartsAgainFromACleanClient) {
    EXPECT_TRUE(job_.Connect());
    EXPECT_TRUE(job_.client()->connected());
}

struct FetchCase {
    const char* label;
    const char* remote;  // below /SORVANTA
    std::string content;
    // Cases with serve false rely on files already present in the served "cases" folder.
    bool serve;  // written into the served folder by the test; otherwise there already
    bool async;
};

void PrintTo(const FetchCase& c, std::ostream* os) {
    *os << c.remote << (c.async ? " async" : " sync") << ", " << c.content.size() << " bytes";
}

class FtpFetchTest : public FtpJobTest, public ::testing::WithParamInterface<FetchCase> {};

// Served files go below "SORVANTA" in the served folder, with '/' turned into '\' for the local
// path.
TEST_P(FtpFetchTest, FetchesTheFileBelowSorvanta) {
    const FetchCase& c = GetParam();
    if (c.serve) {
        std::wstring relative = Widen(c.remote);
        std::replace(relative.begin(), relative.end(), L'/', L'\\');
        test::Serve(L"SORVANTA\\" + relative, c.content);
    }
    ASSERT_TRUE(job_.Download(c.remote, "fetched.bin", c.async));
    // An asynchronous download posts only PROGRESS notices, each at most one chunk, followed by a
    // DONE whose value equals their sum; for an empty file that sum is 0.
    if (c.async) {
        ASSERT_TRUE(window_.WaitForEnds());
        const auto& notices = window_.notices();
        ASSERT_EQ(notices.back(), (Notice{TRANSFER_DONE, static_cast<LPARAM>(c.content.size())}));
        LPARAM sum = 0;
        for (std::size_t i = 0; i + 1 < notices.size(); ++i) {
            EXPECT_EQ(notices[i].code, TRANSFER_PROGRESS);
            EXPECT_LE(notices[i].value, static_cast<LPARAM>(FTPClient::kChunkSize));
            sum += notices[i].value;
        }
        EXPECT_EQ(sum, notices.back().value);
        // Once the transfer has ended, the client holds no running transfer.
        EXPECT_EQ(job_.client()->ActiveTransferCount(), 0u);
    } else {
        // Pumping first dispatches anything the synchronous download may have posted, so the
        // emptiness check sees it.
        window_.Pump();
        EXPECT_TRUE(window_.notices().empty()) << "a synchronous download posts nothing";
    }
    EXPECT_EQ(Local("fetched.bin"), c.content);
}

// Sizes run from empty to 250000 bytes; folder names use either separator, and each kind of case
// has a synchronous or an asynchronous run.
INSTANTIATE_TEST_SUITE_P(
    Files, FtpFetchTest,
    ::testing::Values(
        FetchCase{"PlainSync", "fetch-plain-sync.bin", test::PatternBytes(25000, 1), true, false},
        FetchCase{"PlainAsync", "fetch-plain-async.bin", test::PatternBytes(250000, 2), true, true},
        FetchCase{"EmptyAsync", "fetch-empty-async.bin", "", true, true},
        FetchCase{"EmptySync", "fetch-empty-sync.bin", "", true, false},
        FetchCase{"SlashFolderSync", "fetch-folder-sync/a.bin", test::PatternBytes(5000, 3), true,
                  false},
        FetchCase{"BackslashFolderAsync", "fetch-folder-async\\b.bin",
                  test::PatternBytes(120000, 4), true, true},
        // the wanted name is the listing's last entry, after two that differ only in case
        FetchCase{"LastListingEntrySync", "cases/alpha.zip", "333", false, false},
        FetchCase{"LastListingEntryAsync", "cases/alpha.zip", "333", false, true}),
    [](const auto& info) { return std::string(info.param.label); });

// A missing remote file fails in both modes before anything starts: no notice, no running
// transfer, and the local file of the same name keeps its bytes.
TEST_F(FtpJobTest, MissingFileStartsNothingAndKeepsThePreviousFile) {
    test::WriteFileBytes(work_ / L"kept.bin", "previous");
    EXPECT_FALSE(job_.Download("no-such-file.bin", "kept.bin", true));
    EXPECT_FALSE(job_.Download("no-such-file.bin", "kept.bin", false));
    window_.Pump();
    EXPECT_TRUE(window_.notices().empty());
    EXPECT_EQ(job_.client()->ActiveTransferCount(), 0u);
    EXPECT_EQ(Local("kept.bin"), "previous");
}

// The lookup in the listing is case-sensitive: "beta.zip" is not taken for the listed "Beta.zip",
// and no local file is created.
TEST_F(FtpJobTest, NameThatDiffersOnlyInCaseIsNotDownloaded) {
    EXPECT_FALSE(job_.Download("cases/beta.zip", "beta.zip", false));
    EXPECT_FALSE(test::FileExists(work_ / L"beta.zip"));
}

// --- Size query --------------------------------------------------------------------------------

struct SizeCase {
    const char* label;
    const char* remote;
    std::uint32_t size;  // 0: not found
    const char* name;
    const char* folder;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.remote << " -> " << c.size; }

class FtpSizeTest : public FtpJobTest, public ::testing::WithParamInterface<SizeCase> {};

// Name, folder and local path are stored even when the file is not found, but size is written only
// on success; the earlier value 777 shows the untouched field, so a miss returns 0 and leaves 777.
TEST_P(FtpSizeTest, StoresNameFolderAndLocalPathAndTheSizeWhenFound) {
    const SizeCase& c = GetParam();
    constexpr std::uint32_t kEarlierSize = 777;
    UpdateFileInfo item;
    item.size = kEarlierSize;
    EXPECT_EQ(job_.QueryFileSize(c.remote, "local\\x.zip", &item), c.size);
    EXPECT_EQ(item.name, c.name);
    EXPECT_EQ(item.remoteFolder, c.folder);
    EXPECT_EQ(item.localPath, "local\\x.zip");
    EXPECT_EQ(item.size, c.size ? c.size : kEarlierSize);
}

// The listing of "cases" holds ALPHA, Alpha and alpha with sizes 1, 2 and 3, and Beta with 4, so
// each case shows that only the exact-case entry is chosen.
INSTANTIATE_TEST_SUITE_P(
    Names, FtpSizeTest,
    ::testing::Values(SizeCase{"NoFolder", "plain.zip", 5, "plain.zip", ""},
                      SizeCase{"FirstEntry", "cases/ALPHA.zip", 1, "ALPHA.zip", "cases"},
                      SizeCase{"MiddleEntry", "cases/Alpha.zip", 2, "Alpha.zip", "cases"},
                      SizeCase{"LastEntry", "cases/alpha.zip", 3, "alpha.zip", "cases"},
                      SizeCase{"BackslashFolder", "cases\\Beta.zip", 4, "Beta.zip", "cases"},
                      SizeCase{"OnlyCaseDiffers", "cases/beta.zip", 0, "beta.zip", "cases"},
                      SizeCase{"Missing", "missing.zip", 0, "missing.zip", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// --- Resuming ------------------------------------------------------------------------------------

struct ResumeCase {
    const char* label;
    const char* folder;  // below /SORVANTA
    bool restAnswered;   // the server says it restarts at the held size
};

void PrintTo(const ResumeCase& c, std::ostream* os) { *os << c.label; }

class FtpResumeTest : public FtpJobTest, public ::testing::WithParamInterface<ResumeCase> {};

// A cancel while the worker is held in its first write leaves exactly that read's bytes; the
// next run asks for the rest with REST, or starts over where the server refuses it.
TEST_P(FtpResumeTest, CancelledTransferIsFinishedByTheNextRun) {
    // One parameter per way the server answers REST; the same cancel-then-resume sequence runs for
    // each.
    const ResumeCase& c = GetParam();
    // CaseName keeps each parameter's file apart in the shared served folder.
    const std::string remote = std::string(c.folder) + test::CaseName(".bin");
    // Five full chunks plus 77 bytes, far more than one write, so the cancel leaves part of the
    // file still to fetch.
    const std::string content = test::PatternBytes(5 * FTPClient::kChunkSize + 77, 71);
    std::wstring served = Widen(remote);
    std::replace(served.begin(), served.end(), L'/', L'\\');
    test::Serve(L"SORVANTA\\" + served, content);

    const std::optional<std::string> kept =
        test::CancelInFirstWrite(job_, window_, remote, "got.bin");
    ASSERT_TRUE(kept);
    // The first job's session is closed before a second job logs in, so the next run starts from a
    // fresh login.
    job_.client()->Close();
    const std::size_t held = kept->size();
    const std::optional<ResumeRecord> record =
        test::KeptRecordAfterCancel(work_.path(), L"got.bin");
    ASSERT_TRUE(record);
    // The record's durable byte count must equal exactly what the observer saw in the held first
    // write.
    EXPECT_EQ(record->durableBytes, held);

    CFTPDownload next;
    next.Initialize(window_.hwnd(), test::FtpTestHost());
    ASSERT_TRUE(next.Connect());
    // Clearing drops the first run's notices, so the tally covers only the second run.
    window_.Clear();
    const auto observer = std::make_shared<test::RecordingObserver>();
    ASSERT_TRUE(next.DownloadObserved(remote, "got.bin", observer, true));
    ASSERT_TRUE(window_.WaitForEnds());
    window_.Pump();
    const test::Tally tally = test::TallyOf(window_.notices());
    EXPECT_EQ(window_.notices().back(),
              (Notice{TRANSFER_DONE, static_cast<LPARAM>(content.size())}));
    // With REST answered, RESUMED reports the held bytes and PROGRESS covers the rest; when it is
    // refused, nothing is resumed and PROGRESS covers the whole file. Either way the two add up to
    // the file size: held h and size S give h + (S − h).
    EXPECT_EQ(tally.resumed, c.restAnswered ? static_cast<LPARAM>(held) : 0);
    EXPECT_EQ(tally.resumed + tally.progress, static_cast<LPARAM>(content.size()));
    EXPECT_TRUE(Local("got.bin") == content) << "the file holds wrong bytes";
    // The observer must end with exactly the whole file, so any Restart it received must have
    // cleared the bytes it recorded before.
    EXPECT_TRUE(observer->bytes() == content);
    // Only the finished file is left; the partial and the record are gone.
    EXPECT_EQ(test::FolderEntries(work_.path()), std::vector<std::wstring>{L"got.bin"});
}

// The folder prefix selects how the test server treats REST for that file; the empty prefix is the
// server's normal answer.
INSTANTIATE_TEST_SUITE_P(Servers, FtpResumeTest,
                         ::testing::Values(ResumeCase{"RestAccepted", "", true},
                                           ResumeCase{"RestRefused", "norest/", false},
                                           // the body is longer than the rest: the file is
                                           // fetched again from its first byte
                                           ResumeCase{"RestIgnored", "restignored/", true}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace svt
