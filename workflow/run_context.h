// What the units of one patch run share: the window, the version state, the transfers' manager,
// the display and the run's few flags. Each unit keeps its own state besides.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "download/download_manager.h"
#include "download/pending_work.h"
#include "download/transfer_client.h"
#include "launch/launch_ticket.h"
#include "launch/message_table.h"
#include "version/version_manager.h"
#include "workflow/keep_awake.h"
#include "workflow/patch_window.h"
#include "workflow/progress_display.h"
#include "workflow/run_log.h"

namespace svt {

class ListCheck;

inline constexpr UINT WM_PATCH_CONNECT = WM_USER + 2;    // 0x402
inline constexpr UINT WM_PATCH_STEP = WM_USER + 3;       // 0x403
inline constexpr UINT WM_GAME_EXECUTABLE = WM_USER + 4;  // 0x404, posted by other programs
inline constexpr WPARAM STEP_MANIFEST = 1;
inline constexpr WPARAM STEP_DOWNLOAD = 2;
// The last box or dialog of the window closed: what waited for it goes on.
inline constexpr WPARAM STEP_RESUME = 3;
// The player's file check, asked for while the run was busy.
inline constexpr WPARAM STEP_USER_CHECK = 4;
// The worker that hashed the kept archives is done: the downloads begin.
inline constexpr WPARAM STEP_KEPT_CHECKED = 5;

// What the run touches outside the game folder. The defaults are the player's; tests put each
// of them somewhere of their own.
struct PatchRunSetup {
    // Below HKEY_CURRENT_USER.
    std::wstring registryPath = kClientRegistryPath;
    // Starts the game executable of the current directory with its arguments.
    std::function<void(const std::string& executable, const std::string& arguments)> startGame;
    // Where the desktop shortcut goes; empty for the shell's desktop folder.
    std::wstring desktopFolder;
    // Where this run's log goes; empty for the process's log in the local application data.
    std::wstring logFolder;
    // How long a request to the patch server may go without receiving a byte.
    DWORD stallLimitMs = kDefaultStallLimitMs;
    // The pause before a dropped transfer's first new attempt (doubled before each further one).
    DWORD retryPauseMs = 1000;
};

struct RunContext {
    RunContext(PatchWindow& window, const TicketParams& ticket, PatchRunSetup setup);

    bool PatcherIsCurrent() const { return versions && versions->PatcherIsCurrent(); }
    // Pushes the display texts to the window.
    void Refresh() { window.ShowTexts(display.texts); }
    // A message box of the window; while it is open the run's ending waits (see modalDepth).
    int Ask(const std::string& text, UINT type);
    void Tell(const std::string& text) { Ask(text, MB_OK); }
    // A box or dialog of the window opens or closes. When the last one closes, the run is told
    // by its own step message (STEP_RESUME), so that what waited for it goes on.
    void BeginModal() { ++modalDepth; }
    void EndModal();
    // Lets the window close through the closing sequence.
    void RequestClose();
    void CloseWithoutLaunch();
    // The run's log ends with this line whichever way the run ends.
    void LogRunEnd();
    // Ends the process at once, without the closing sequence (a size the server cannot report).
    void ExitProcessNow(int code);
    // Shows message `message` of the table and closes without the game.
    void FailRun(int message);
    // The same with a text of its own.
    void FailRunWith(const std::string& text);

    // While the window waits for a fetch or the file check's list work, the run's own step
    // messages are kept back, so that no step starts inside another; true when this one was.
    bool HoldWhileFetching(UINT message, WPARAM wParam, LPARAM lParam);
    // Posts the kept messages again, in their order.
    void ReleaseHeldMessages();
    // Ends the fetch or the list work the window waits for, if any; true when there was one.
    bool CancelFetch();

    PatchWindow& window;
    const TicketParams& ticket;
    PatchRunSetup setup;
    std::unique_ptr<RunLog> ownLog;
    RunLog& log;

    std::array<std::string, kMessageCount> messages;
    std::string gameArguments;
    std::unique_ptr<VersionManager> versions;
    std::unique_ptr<DownloadManager> downloads;
    ProgressDisplay display;
    // Held while the run fetches or applies (PatchRun decides); a run that ended lets go before
    // it tells the player, who may be away from the box for hours.
    KeepAwake keepAwake;

    bool gameReady = false;
    bool closeAllowed = false;
    std::uint32_t autoStart = 0;
    // A transfer failed or the run was given up: later notifications must not move it on.
    bool runEnded = false;
    bool closed = false;
    // Extraction delivers window messages; a close or cancel arriving then waits for its end.
    bool extracting = false;
    bool closeDeferred = false;
    bool cancelDeferred = false;
    // Boxes and dialogs of the window open now (the close question, a message, the settings).
    int modalDepth = 0;
    // The game executable was asked for (message 0x404) while the run was busy; it is fetched
    // once the run is ready, before a close that starts the game.
    bool gameExecutableWaiting = false;
    // The player pressed the file check while the run was busy; it runs once the run is not.
    bool userCheckWaiting = false;
    // That check runs in place of an auto-start's close, which follows it when nothing was
    // repaired.
    bool closeAfterUserCheck = false;
    // The network or list work the window waits for (a whole-file fetch, the archives' sizes),
    // and the messages kept back meanwhile.
    std::shared_ptr<PendingWork> fetch;
    ListCheck* listCheck = nullptr;
    // Why the last whole-file fetch failed: the Win32 error, and the server's HTTP status when it
    // answered without the file.
    DWORD fetchError = 0;
    DWORD fetchStatus = 0;
    RequestFailure fetchFailure;
    struct HeldMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<HeldMessage> held;
};

}  // namespace svt
