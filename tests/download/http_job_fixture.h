// A connected HTTP job on the loopback test server, working in a fresh current directory.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "download/http_download.h"
#include "download/transfer_notify.h"
#include "framework/text.h"
#include "tests/download/download_test_support.h"
#include "tests/support/test_support.h"

namespace svt::test {

// Retries keep their number, with pauses short enough for a test.
inline constexpr DWORD kTestRetryPauseMs = 10;

class HttpJobTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(HttpTestPort(), 0) << "the HTTP test server is not running";
        ASSERT_TRUE(SetCurrentDirectoryW(work_.path().c_str()));
        job_.Initialize(window_.hwnd(), HttpTestBase());
        job_.SetRetryPolicy(kDefaultExtraAttempts, kTestRetryPauseMs);
        ASSERT_TRUE(job_.Connect());
    }
    // The temporary folder cannot be removed while it is the current directory.
    void TearDown() override { SetCurrentDirectoryW(original_.c_str()); }

    std::string Local(const std::wstring& relative) const {
        return ReadFileBytes(work_ / relative);
    }

    const std::wstring original_ = CurrentFolder();
    TempDir work_;
    NotifyWindow window_;
    CHTTPDownload job_;
};

// Progress messages of at most one chunk each (after the resumed bytes, if any, and between
// retries numbered 2, 3, ...), then exactly one end message; the resumed bytes and the progress
// values add up to the value of TRANSFER_DONE. Returns that sum.
inline LPARAM ExpectWellFormed(const std::vector<Notice>& notices, std::size_t chunkSize) {
    LPARAM sum = 0;
    LPARAM nextAttempt = 2;
    EXPECT_FALSE(notices.empty());
    if (notices.empty()) return 0;
    for (std::size_t i = 0; i + 1 < notices.size(); ++i) {
        if (notices[i].code == TRANSFER_RETRY) {
            EXPECT_EQ(notices[i].value, nextAttempt++) << "message " << i;
            continue;
        }
        if (notices[i].code == TRANSFER_RESUMED) {
            EXPECT_EQ(sum, 0) << "resumed bytes after progress, message " << i;
            EXPECT_GT(notices[i].value, 0);
            sum += notices[i].value;
            continue;
        }
        EXPECT_EQ(notices[i].code, TRANSFER_PROGRESS) << "message " << i;
        EXPECT_GT(notices[i].value, 0);
        EXPECT_LE(notices[i].value, static_cast<LPARAM>(chunkSize));
        sum += notices[i].value;
    }
    EXPECT_TRUE(IsEnd(notices.back()));
    if (notices.back().code == TRANSFER_DONE) {
        EXPECT_EQ(notices.back().value, sum);
    }
    return sum;
}

// Waits until the folder holds exactly these names (in any order): a worker that ends after its
// transfer was cancelled removes its temporary file last. The bound only keeps a broken build
// from hanging; false when it is reached.
inline bool WaitForFolderEntries(const std::wstring& folder, std::vector<std::wstring> expected,
                                 std::chrono::milliseconds bound = std::chrono::seconds(60)) {
    std::sort(expected.begin(), expected.end());
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        std::vector<std::wstring> names = FolderEntries(folder);
        std::sort(names.begin(), names.end());
        if (names == expected) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        Sleep(20);
    }
}

inline bool WaitUntilEmpty(const std::wstring& folder) { return WaitForFolderEntries(folder, {}); }

}  // namespace svt::test
