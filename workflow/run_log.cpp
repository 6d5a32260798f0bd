/*
 * Keeps a timestamped text log per run in a folder and trims older runs' logs. The constructor
 * creates the folder path and tries a few unused names. It then prunes the folder so at most
 * kKeptRunLogs logs remain, its own included. Line appends stamped lines under a lock, and Process
 * lazily builds one shared log in the default folder.
 */
#include "workflow/run_log.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "framework/text.h"

namespace svt {

namespace {

constexpr wchar_t kLogPattern[] = L"run-*.log";

// "run-20261212-214455123-001234-0.log": sorted by name is sorted by start.
std::wstring LogName(int attempt) {
    // Every field is zero-padded to a fixed width, so a name sort matches start order. The attempt
    // number separates names made within one millisecond.
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t name[80];
    std::swprintf(name, 80, L"run-%04u%02u%02u-%02u%02u%02u%03u-%06lu-%d.log", now.wYear,
                  now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds,
                  GetCurrentProcessId(), attempt);
    return name;
}

void CreateFolders(const std::wstring& folder) {
    // Each ancestor folder is created in turn, and the failures for folders that already exist are
    // ignored. The i > 2 test skips a separator at index 2, such as the one after a drive letter.
    for (std::size_t i = 0; i < folder.size(); ++i)
        if ((folder[i] == L'\\' || folder[i] == L'/') && i > 2)
            CreateDirectoryW(folder.substr(0, i).c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
}

// Keeps the newest `keep` logs besides `own`, this run's log, which a listing taken right after
// its creation may or may not show.
void KeepNewest(const std::wstring& folder, std::size_t keep, const std::wstring& own) {
    // Sorting puts the oldest names first, and every name beyond the newest `keep` is deleted. For
    // example, with keep 4 and 7 other logs, the first 3 are deleted, leaving 4 plus this run's
    // log. A folder that cannot be listed is left untouched.
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW((folder + L"\\" + kLogPattern).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && data.cFileName != own)
            names.push_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    std::sort(names.begin(), names.end());
    for (std::size_t i = 0; i + keep < names.size(); ++i)
        DeleteFileW((folder + L"\\" + names[i]).c_str());
}

}  // namespace

// An empty result, when the lookup fails, makes the process log silent. CoTaskMemFree runs on both
// paths.
std::wstring DefaultRunLogFolder() {
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &path)))
        folder = std::wstring(path) + L"\\Sorvanta\\logs";
    CoTaskMemFree(path);
    return folder;
}

RunLog::RunLog(const std::wstring& folder) {
    if (folder.empty()) return;
    CreateFolders(folder);
    // A new name for every run, even two in the same millisecond.
    for (int attempt = 0; attempt < 10 && !file_; ++attempt) {
        path_ = folder + L"\\" + LogName(attempt);
        file_.reset(CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    // With no file, the path is cleared and every later Line call does nothing.
    if (!file_) {
        path_.clear();
        return;
    }
    // The substring is the bare file name after the folder and its backslash. Keeping one fewer
    // than the limit leaves room for this run's log.
    KeepNewest(folder, kKeptRunLogs - 1, path_.substr(folder.size() + 1));
}

void RunLog::Line(const std::string& text) {
    if (!file_) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02u:%02u:%02u.%03u ", now.wHour, now.wMinute, now.wSecond,
                  now.wMilliseconds);
    // The stamp and text are built outside the lock, and only the write itself is serialized. The
    // count of bytes written is not checked.
    const std::string line = stamp + text + "\r\n";
    const std::lock_guard guard(lock_);
    DWORD written = 0;
    WriteFile(file_.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

void RunLog::Failure(const std::string& text) {
    // The error code is read first, before building the text can change it.
    const DWORD error = GetLastError();
    Line(text + " (Win32 error " + std::to_string(error) + ")");
}

RunLog& RunLog::Process() {
    // The shared log is built once, on the first call.
    static RunLog log(DefaultRunLogFolder());
    return log;
}

}  // namespace svt
