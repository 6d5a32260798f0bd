// What the end-to-end test files share: the tickets and the small checks they repeat.
#pragma once

#include <functional>
#include <string>
#include <thread>

#include "tests/e2e/e2e_support.h"
#include "ticket_vectors.h"

namespace svt::e2e {

// "a b c d e f g @PEL": the game receives "c,a,d,e,b".
inline const std::string kTicket = kTicketVectors[0].argument;
// "a b c d e f g h @vexor".
inline const std::string kVexorTicket = kTicketVectors[3].argument;
inline constexpr char kGameArguments[] = "args=c,a,d,e,b";
inline constexpr char kDownloadFailed[] = "파일을 다운로드할 수 없습니다";

inline bool HasArchives(const InstalledClient& client) {
    for (const std::wstring& file : client.Files())
        if (file.rfind(L"SORVANTA", 0) == 0 && file.find(L".zip") != std::wstring::npos)
            return true;
    return false;
}

// A transfer's file written beside its target until it is complete.
inline bool HasTransferStage(const InstalledClient& client) {
    for (const std::wstring& file : client.Files())
        if (file.rfind(L"~svt", 0) == 0 && file.find(L".tmp") != std::wstring::npos) return true;
    return false;
}

// The partial file of an archive's transfer, kept with its record for the next run.
inline bool HasKeptPartial(const InstalledClient& client) {
    for (const std::wstring& file : client.Files())
        if (file.rfind(L"~svtresume-", 0) == 0 && file.size() > 5 &&
            file.compare(file.size() - 5, 5, L".part") == 0)
            return true;
    return false;
}

inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The main window once its start button is enabled (the client is ready); null on time-out.
inline HWND WaitUntilReady(PatcherRun& run) {
    HWND window = run.MainWindow();
    if (!window) return nullptr;
    HWND start = GetDlgItem(window, 1002);
    if (!start ||
        !WaitUntil([&] { return IsWindowEnabled(start) != FALSE; }, std::chrono::seconds(30)))
        return nullptr;
    return window;
}

inline void Press(HWND window, int id) {
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

}  // namespace svt::e2e
