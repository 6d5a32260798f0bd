// A transfer's observer sees exactly the bytes of the file the transfer leaves, in file order,
// whichever way the body came and whatever an earlier attempt brought.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>

#include "download/ftp_download.h"
#include "download/transfer_observer.h"
#include "tests/download/http_job_fixture.h"

namespace svt {
namespace {

// Collects what the transfer hands over; every member takes the same lock, so the callbacks and
// the test's reads never touch the buffer at once, whichever threads make them.
class RecordingObserver final : public TransferObserver {
  public:
    // Discards everything written so far, so the bytes held always start at the most recent
    // restart; the counter tells how many attempts began.
    void Restart() override {
        std::lock_guard guard(lock_);
        bytes_.clear();
        ++restarts_;
    }
    void Written(const void* data, std::size_t size) override {
        std::lock_guard guard(lock_);
        bytes_.append(static_cast<const char*>(data), size);
    }
    std::string bytes() {
        std::lock_guard guard(lock_);
        return bytes_;
    }
    int restarts() {
        std::lock_guard guard(lock_);
        return restarts_;
    }

  private:
    std::mutex lock_;
    std::string bytes_;
    int restarts_ = 0;
};

using ObservedTransferTest = test::HttpJobTest;

TEST_F(ObservedTransferTest, ObserverSeesExactlyTheFilesBytesWhateverTheBodysForm) {
    struct Case {
        const char* label;
        const char* prefix;  // the test server's fault mode
        // With 2 chunks plus 12345 bytes, the first case ends on a partial chunk; the empty case
        // checks that a zero-length body still gives one restart and no bytes.
        std::size_t size;
    } const cases[] = {
        {"with length, chunks and a part", "", 2 * HTTPClient::kChunkSize + 12345},
        {"without length", "nolength/", 1500000},
        {"chunked", "chunked/", 700001},
        {"empty", "", 0},
    };
    // The seed rises per case, so each case serves a distinct name with distinct pattern bytes.
    unsigned seed = 20;
    for (const Case& c : cases) {
        const std::string name = test::CaseName(std::to_string(seed) + ".bin");
        const std::string content = test::PatternBytes(c.size, seed++);
        test::Serve(Widen(name), content);
        const auto observer = std::make_shared<RecordingObserver>();
        // Cleared so that WaitForEnds and the last notice belong to this case alone.
        window_.Clear();
        ASSERT_TRUE(job_.DownloadObserved(c.prefix + name, "got.bin", observer, false)) << c.label;
        ASSERT_TRUE(window_.WaitForEnds()) << c.label;
        ASSERT_EQ(window_.notices().back().code, TRANSFER_DONE) << c.label;
        EXPECT_TRUE(Local(L"got.bin") == content) << c.label;
        EXPECT_TRUE(observer->bytes() == content) << c.label;
        // Exactly one Restart per successful transfer, whether or not the body had a length or was
        // chunked.
        EXPECT_EQ(observer->restarts(), 1) << c.label;
    }
}

// The server's file changes between an attempt that broke off and the next one, which the same
// observer follows: it holds the final file's bytes and none of the broken attempt's.
TEST_F(ObservedTransferTest, ObserverOfAnAttemptAfterABrokenOneHoldsOnlyTheFinalFile) {
    const std::string name = test::CaseName(".bin");
    const std::string first = test::PatternBytes(3000000, 31);
    const std::string second = test::PatternBytes(3000000, 32);
    test::Serve(Widen(name), first);
    const auto observer = std::make_shared<RecordingObserver>();
    // The "cut/1500000/" prefix has the server break the body off, so the attempt fails and leaves
    // no target file but has already reported some bytes.
    ASSERT_TRUE(job_.DownloadObserved("cut/1500000/" + name, "got.bin", observer, false));
    ASSERT_TRUE(window_.WaitForEnds());
    ASSERT_EQ(window_.notices().back().code, TRANSFER_FAILED);
    EXPECT_FALSE(test::FileExists(work_ / L"got.bin"));
    EXPECT_FALSE(observer->bytes().empty()) << "the broken attempt wrote part of the file";

    // The served file changes before the second attempt, which reuses the same observer.
    test::Serve(Widen(name), second);
    window_.Clear();
    ASSERT_TRUE(job_.DownloadObserved(name, "got.bin", observer, false));
    ASSERT_TRUE(window_.WaitForEnds());
    ASSERT_EQ(window_.notices().back().code, TRANSFER_DONE);
    EXPECT_TRUE(Local(L"got.bin") == second);
    // Only the second file's bytes remain, because the second attempt's Restart cleared the broken
    // attempt's bytes; hence two restarts in all.
    EXPECT_TRUE(observer->bytes() == second);
    EXPECT_EQ(observer->restarts(), 2);
}

TEST(ObservedFtpTransferTest, ObserverSeesExactlyTheFilesBytes) {
    // Needs the separate FTP test server; a zero port means it is not running.
    ASSERT_NE(test::FtpTestPort(), 0) << "the FTP test server is not running";
    const std::wstring original = test::CurrentFolder();
    const test::TempDir work;
    // The local name "got.bin" is resolved against the current folder, so the test moves into its
    // temporary folder and moves back at the end.
    ASSERT_TRUE(SetCurrentDirectoryW(work.path().c_str()));
    test::NotifyWindow window;
    CFTPDownload job;
    job.Initialize(window.hwnd(), test::FtpTestHost());
    ASSERT_TRUE(job.Connect());
    const std::string name = test::CaseName(".bin");
    // Five full FTP chunks plus 77 bytes, so the last piece is partial.
    const std::string content = test::PatternBytes(5 * FTPClient::kChunkSize + 77, 41);
    // The FTP server serves from a SORVANTA folder, so the file is placed there while the download
    // names it without that prefix.
    test::Serve(L"SORVANTA\\" + Widen(name), content);
    const auto observer = std::make_shared<RecordingObserver>();
    ASSERT_TRUE(job.DownloadObserved(name, "got.bin", observer, false));
    ASSERT_TRUE(window.WaitForEnds());
    EXPECT_EQ(window.notices().back().code, TRANSFER_DONE);
    EXPECT_TRUE(test::ReadFileBytes(work / L"got.bin") == content);
    EXPECT_TRUE(observer->bytes() == content);
    SetCurrentDirectoryW(original.c_str());
}

}  // namespace
}  // namespace svt
