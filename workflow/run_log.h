// A short plain-text record of one run of the patcher, for support to read when a run failed on
// a player's machine: one file per run, the last few kept.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>

#include "framework/unique_handle.h"

namespace svt {

inline constexpr std::size_t kKeptRunLogs = 5;

class RunLog {
  public:
    // A new log file in `folder` (created when missing), named by the start time; older logs
    // beyond the last kKeptRunLogs are removed. A log that cannot be written is silent.
    explicit RunLog(const std::wstring& folder);
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    // Appends one line with the time of day; from any thread.
    void Line(const std::string& text);
    // Appends a failure with the calling thread's last Win32 error.
    void Failure(const std::string& text);

    const std::wstring& path() const { return path_; }

    // This process's log, in the user's local application data.
    static RunLog& Process();

  private:
    std::wstring path_;
    std::mutex lock_;  // a line is written whole, after the one before it
    FileHandle file_;
};

// Where the process's logs go: %LOCALAPPDATA%\Sorvanta\logs.
std::wstring DefaultRunLogFolder();

}  // namespace svt
