// The download manager: its start state, the switch to the HTTP job, and files fetched from
// the patch server's layout ("/svtpatch/sorvanta/" below the host) on the test server.
#include <gtest/gtest.h>

#include "build_config.h"
#include "download/download_manager.h"
#include "download/ftp_download.h"
#include "download/http_download.h"
#include "download/transfer_notify.h"
#include "framework/text.h"
#include "tests/download/download_test_support.h"
#include "tests/support/test_support.h"

namespace svt {
namespace {

using test::Notice;

// The start state keeps the host text plus "/svtpatch" as the base address, here
// "patch.example:8480/svtpatch", and hands that same text to an FTP job as its server. The job is
// built with a fixed account but is not yet connected.
TEST(DownloadManagerTest, StartStateHoldsAnUnconnectedFtpJob) {
    test::NotifyWindow window;
    DownloadManager manager;
    manager.SetUpStartState(window.hwnd(), "patch.example:8480");
    EXPECT_EQ(manager.window, window.hwnd());
    EXPECT_EQ(manager.transport, Transport::Ftp);
    EXPECT_EQ(manager.baseAddress, "patch.example:8480/svtpatch");
    auto* job = dynamic_cast<CFTPDownload*>(manager.currentJob.get());
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->window(), window.hwnd());
    EXPECT_EQ(job->server(), manager.baseAddress);
    EXPECT_EQ(job->user(), "r5fjykhiab");
    EXPECT_EQ(job->password(), "!k4mirelant!");
    // ASSERT rather than EXPECT, so the test stops before connected() could be called through a
    // null client.
    ASSERT_NE(job->client(), nullptr);
    EXPECT_FALSE(job->client()->connected());
}

// With no host argument the manager falls back to config::kPatchHost; only the address text is
// checked, so no server is needed.
TEST(DownloadManagerTest, StartStateUsesTheConfiguredPatchHostByDefault) {
    DownloadManager manager;
    manager.SetUpStartState(nullptr);
    EXPECT_EQ(manager.baseAddress, std::string(config::kPatchHost) + "/svtpatch");
}

// A malformed address is no server: the manager holds no job, and the switch that would connect
// one fails.
TEST(DownloadManagerTest, MalformedHostLeavesNoJobToConnect) {
    // Four ways to be malformed: empty text, a port above 65535, a colon with no port, and a port
    // with no host.
    for (const char* host : {"", "patch.example:99999", "patch.example:", ":8480"}) {
        DownloadManager manager;
        manager.SetUpStartState(nullptr, host);
        EXPECT_EQ(manager.currentJob, nullptr) << host;
        EXPECT_FALSE(manager.server.has_value()) << host;
        // currentJob is checked again after the failed switch to show that the switch creates no
        // job either.
        EXPECT_FALSE(manager.SwitchProtocol()) << host;
        EXPECT_EQ(manager.currentJob, nullptr) << host;
    }
}

// A default-constructed manager has had no SetUpStartState call and holds no job, so the fetch
// reports false and the size query 0 instead of reaching a job.
TEST(DownloadManagerTest, WithoutAJobNothingIsFetched) {
    DownloadManager manager;
    UpdateFileInfo item;
    EXPECT_FALSE(manager.Download("Update.ini", "Update.ini", false));
    EXPECT_EQ(manager.QueryFileSize("Update.ini", "Update.ini", &item), 0u);
}

// Each test runs in a fresh temporary folder made current, so downloaded files land in work_;
// TearDown restores the folder saved in original_.
class ManagerSwitchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Without the fixture's HTTP server the port reads 0 and every test would fail for an
        // unrelated reason, so setup stops here with that message.
        ASSERT_NE(test::HttpTestPort(), 0) << "the HTTP test server is not running";
        ASSERT_TRUE(SetCurrentDirectoryW(work_.path().c_str()));
        manager_.SetUpStartState(window_.hwnd(), test::HttpTestHost());
    }
    void TearDown() override { SetCurrentDirectoryW(original_.c_str()); }

    // Captured when the fixture is constructed, before SetUp changes the current folder.
    const std::wstring original_ = test::CurrentFolder();
    test::TempDir work_;
    test::NotifyWindow window_;
    DownloadManager manager_;
};

// The first switch replaces the FTP start job with a connected HTTP job and rewrites the base
// address into a full URL ending in "/svtpatch/sorvanta/"; UrlFor appends the name to it.
TEST_F(ManagerSwitchTest, FirstSwitchConnectsTheHttpJobToThePatchFolder) {
    ASSERT_TRUE(manager_.SwitchProtocol());
    EXPECT_EQ(manager_.transport, Transport::Http);
    EXPECT_EQ(manager_.baseAddress, "http://" + test::HttpTestHost() + "/svtpatch/sorvanta/");
    auto* job = dynamic_cast<CHTTPDownload*>(manager_.currentJob.get());
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->server(), manager_.baseAddress);
    EXPECT_EQ(job->window(), window_.hwnd());
    EXPECT_TRUE(job->client().connected());
    EXPECT_EQ(job->UrlFor("Update.ini"), manager_.baseAddress + "Update.ini");
}

// The served files sit below "svtpatch\sorvanta" in the served folder, which matches the base
// address after the switch.
TEST_F(ManagerSwitchTest, FetchesFromTheBaseAddressFollowedByTheName) {
    const std::string manifest = "[VERSION]\r\nVERSION=1002\r\n";
    const std::string archive = test::PatternBytes(1300000, 31);
    test::Serve(L"svtpatch\\sorvanta\\Update.ini", manifest);
    test::Serve(L"svtpatch\\sorvanta\\SORVANTA01002.zip", archive);
    ASSERT_TRUE(manager_.SwitchProtocol());

    // Synchronous: the file is complete when Download returns, so it is read at once.
    ASSERT_TRUE(manager_.Download("Update.ini", "Update.ini", false));
    EXPECT_EQ(test::ReadFileBytes(work_ / L"Update.ini"), manifest);

    UpdateFileInfo item;
    EXPECT_EQ(manager_.QueryFileSize("SORVANTA01002.zip", "SORVANTA01002.zip", &item),
              archive.size());
    EXPECT_EQ(item.size, archive.size());

    // Asynchronous: the window must be pumped until the DONE notice, whose value is the total byte
    // count, before the file can be compared.
    ASSERT_TRUE(manager_.Download("SORVANTA01002.zip", "SORVANTA01002.zip", true));
    ASSERT_TRUE(window_.WaitForEnds());
    EXPECT_EQ(window_.notices().back(),
              (Notice{TRANSFER_DONE, static_cast<LPARAM>(archive.size())}));
    // EXPECT_TRUE around == reports only the outcome instead of printing both 1.3 MB strings on a
    // mismatch.
    EXPECT_TRUE(test::ReadFileBytes(work_ / L"SORVANTA01002.zip") == archive);
}

// The transports alternate on each switch, and the address set by the first switch to HTTP is kept
// through the later FTP and HTTP switches; the FTP job receives it unchanged as its server.
TEST_F(ManagerSwitchTest, LaterSwitchesAlternateJobsAndKeepTheAddress) {
    ASSERT_TRUE(manager_.SwitchProtocol());
    const std::string address = manager_.baseAddress;
    // The result is not checked, because the HTTP port answers no FTP login; the job and the
    // transport must still change.
    manager_.SwitchProtocol();  // an FTP job on the same host; no FTP server needs to answer
    EXPECT_EQ(manager_.transport, Transport::Ftp);
    EXPECT_NE(dynamic_cast<CFTPDownload*>(manager_.currentJob.get()), nullptr);
    EXPECT_EQ(manager_.baseAddress, address);
    EXPECT_EQ(manager_.currentJob->server(), address);
    EXPECT_TRUE(manager_.SwitchProtocol());
    EXPECT_EQ(manager_.transport, Transport::Http);
    EXPECT_NE(dynamic_cast<CHTTPDownload*>(manager_.currentJob.get()), nullptr);
    EXPECT_EQ(manager_.baseAddress, address);
}

}  // namespace
}  // namespace svt
