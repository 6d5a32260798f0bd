#include "archive/held_file.h"

#include <windows.h>

#include "framework/unique_handle.h"

namespace svt {

namespace {

// 0.1 + 0.2 + 0.4 + 0.8 + 1.6 s: a scan of a freshly written file is over long before.
constexpr DWORD kFirstPauseMs = 100;
constexpr int kRetries = 5;
// How often a pause asks whether to give up: a close must not wait for the whole pause.
constexpr DWORD kPauseSliceMs = 20;

// False when `giveUp` ended the pause.
bool Pause(DWORD ms, const GiveUp& giveUp) {
    for (DWORD waited = 0; waited < ms; waited += kPauseSliceMs) {
        if (giveUp && giveUp()) return false;
        Sleep(ms - waited < kPauseSliceMs ? ms - waited : kPauseSliceMs);
    }
    return !(giveUp && giveUp());
}

}  // namespace

bool IsHeldByAnother(const std::wstring& target, unsigned long error) {
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
        error == ERROR_USER_MAPPED_FILE)
        return true;
    if (error != ERROR_ACCESS_DENIED) return false;
    const FileHandle probe(CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    const bool held = !probe && GetLastError() == ERROR_SHARING_VIOLATION;
    SetLastError(error);
    return held;
}

bool RetryWhileHeld(const std::wstring& target, const std::function<bool()>& attempt,
                    const GiveUp& giveUp) {
    DWORD pause = kFirstPauseMs;
    for (int retry = 0;; ++retry) {
        if (attempt()) return true;
        const DWORD error = GetLastError();
        if (retry == kRetries || !IsHeldByAnother(target, error) || !Pause(pause, giveUp)) {
            SetLastError(error);
            return false;
        }
        pause *= 2;
    }
}

}  // namespace svt
