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
#include "workflow/patch_window.h"
#include "workflow/progress_display.h"
#include "workflow/run_log.h"

namespace svt {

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
};

struct RunContext {
    RunContext(PatchWindow& window, const TicketParams& ticket, PatchRunSetup setup);

    bool PatcherIsCurrent() const { return versions && versions->PatcherIsCurrent(); }
    // Pushes the display texts to the window.
    void Refresh() { window.ShowTexts(display.texts); }
    void Tell(const std::string& text) { window.Ask(text, MB_OK); }
    // Lets the window close through the closing sequence.
    void RequestClose();
    void CloseWithoutLaunch();
    // Shows message `message` of the table and closes without the game.
    void FailRun(int message);
    // The same with a text of its own.
    void FailRunWith(const std::string& text);

    // While the window waits for a fetch, the run's own step messages are kept back, so that no
    // step starts inside another; true when this one was.
    bool HoldWhileFetching(UINT message, WPARAM wParam, LPARAM lParam);
    // Posts the kept messages again, in their order.
    void ReleaseHeldMessages();
    // Ends the fetch the window waits for, if any; true when there was one.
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
    // The network work the window waits for (a whole-file fetch, the archives' sizes), and the
    // messages kept back meanwhile.
    std::shared_ptr<PendingWork> fetch;
    struct HeldMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<HeldMessage> held;
};

}  // namespace svt
