/*
 * Tests RunLog. Eight runs each open a log in the same folder and write one line. Afterwards only
 * kKeptRunLogs files named run-*.log remain, the newest one still holds its line, and a file
 * outside that pattern is left alone. A log given an empty folder writes nowhere and reports an
 * empty path.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "workflow/run_log.h"

namespace svt {
namespace {

std::vector<std::wstring> Logs(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW((folder + L"\\run-*.log").c_str(), &data);
    // An empty list when nothing matches or the folder is absent.
    if (find == INVALID_HANDLE_VALUE) return names;
    do names.push_back(data.cFileName);
    while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

TEST(RunLogTest, KeepsOnlyTheLastRunsAndTheNewestIsWhole) {
    test::TempDir dir;
    const std::wstring folder = dir / L"Sorvanta\\logs";
    const std::wstring other = dir / L"Sorvanta\\logs\\notes.txt";
    std::wstring newest;
    for (int run = 0; run < 8; ++run) {
        RunLog log(folder);
        log.Line("run " + std::to_string(run));
        newest = log.path();
        // This is written during the first run, so every later run prunes with a non-log file
        // beside the logs.
        if (run == 0) test::WriteFileBytes(other, "not a log");
    }
    EXPECT_EQ(Logs(folder).size(), kKeptRunLogs);
    EXPECT_NE(test::ReadFileBytes(newest).find(" run 7\r\n"), std::string::npos);
    EXPECT_TRUE(test::FileExists(other)) << "only the run logs are pruned";
}

TEST(RunLogTest, WithoutAFolderItIsSilent) {
    RunLog log(L"");
    log.Line("nowhere");
    EXPECT_TRUE(log.path().empty());
}

}  // namespace
}  // namespace svt
