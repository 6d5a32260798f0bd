// The patch run of the main window: from the first connection to the game start.
//
// Everything here runs on the window's thread. The run moves by messages the window posts to
// itself (WM_PATCH_CONNECT, WM_PATCH_STEP) and by the transfer workers' WM_TRANSFER_NOTIFY; the
// window forwards each of them to the matching handler below.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "launch/launch_ticket.h"
#include "launch/message_table.h"
#include "version/update_file_info.h"
#include "version/version_manager.h"
#include "workflow/patch_window.h"
#include "workflow/progress_display.h"

namespace svt {

class DownloadManager;
struct Catalogue;
class GrowingFileHash;

inline constexpr UINT WM_PATCH_CONNECT = WM_USER + 2;    // 0x402
inline constexpr UINT WM_PATCH_STEP = WM_USER + 3;       // 0x403
inline constexpr UINT WM_GAME_EXECUTABLE = WM_USER + 4;  // 0x404, posted by other programs
inline constexpr WPARAM STEP_MANIFEST = 1;
inline constexpr WPARAM STEP_DOWNLOAD = 2;

// How often the manifest is fetched in a row before the run gives up.
inline constexpr int kManifestAttempts = 3;

// What the run touches outside the game folder. The defaults are the player's; tests put each
// of them somewhere of their own.
struct PatchRunSetup {
    // Below HKEY_CURRENT_USER.
    std::wstring registryPath = kClientRegistryPath;
    // Starts the game executable of the current directory with its arguments.
    std::function<void(const std::string& executable, const std::string& arguments)> startGame;
    // Where the desktop shortcut goes; empty for the shell's desktop folder.
    std::wstring desktopFolder;
};

class PatchRun {
  public:
    // `patchHost` is the patch server's host, optionally with a port.
    PatchRun(PatchWindow& window, const TicketParams& ticket, std::string patchHost,
             PatchRunSetup setup = {});
    ~PatchRun();
    PatchRun(const PatchRun&) = delete;
    PatchRun& operator=(const PatchRun&) = delete;

    // Preparation, during the window's initialisation: version state, download manager, game
    // arguments, messages, registry state and auto-start.
    void Begin();
    // The very end of the window's initialisation: the game folder becomes the current
    // directory, the display is shown and the run starts.
    void Start();

    // Message handlers.
    void OnConnect();
    void OnStep(WPARAM step);
    void OnTransferNotify(WPARAM code, LPARAM value);
    void OnGameExecutable();
    // The close message. Returns true when the window has ended.
    bool OnClose();

    // Commands.
    void ConfirmClose();
    void OnStartCommand();
    void OnAutoStartCommand();
    void OnFileCheckCommand();

    // The steps other parts of the run reuse.
    std::uint32_t QueueDownload(const std::string& remote, const std::string& local);
    bool NextDownload();
    void RunFileCheck();
    void StartRepairDownloads();
    void ClearRepairList();
    void UpdatePatcher();
    void LaunchGame();
    void CreateDesktopShortcut();
    // Extracts the queued archives; false when any of them was not applied completely.
    bool ExtractPendingArchives();

    // State the window reads.
    const ProgressDisplay& display() const { return display_; }
    const VersionManager* versions() const { return versions_.get(); }
    bool gameReady() const { return gameReady_; }
    std::uint32_t autoStart() const { return autoStart_; }
    const std::string& gameArguments() const { return gameArguments_; }
    void SetUserCheck(bool on) { userCheck_ = on; }

  private:
    bool PatcherIsCurrent() const;
    void Refresh();
    void RequestClose();
    void CloseWithoutLaunch();
    void FailRun(int message);
    void Tell(const std::string& text);
    void ShowReady();
    void ManifestStep();
    void DownloadStep();
    // Shows the bars of a new set of transfers and checks the disk space (message 6 when it is
    // short); then the remaining-time estimate starts. False when the run ends here.
    bool PrepareTransfers(std::uint32_t total);
    void EndWithoutPatch(const char* message);
    void PatchCompletion();
    void RunDeferredClose();
    void RepairCompletion();
    void CancelAndClose();
    void DeleteQueuedArchives();
    void ClosingSequence();
    void RemoveSelfUpdateLeftovers();
    // Signed patch sets (signed_fetch.cpp); all true when the build carries no key.
    // Fetches and checks the catalogue once, before anything else is fetched.
    bool AcceptCatalogue();
    // Hashes the current transfer's bytes as they arrive; `arrived` more were written.
    void HashArrivingBytes(std::uint32_t arrived);
    // Whether a fetched file is the listed one; one that is not is deleted.
    bool FetchedFileIsGenuine(const std::string& remote, const std::string& local);
    // The same, and a file that is not ends the run as a failed download.
    bool KeepFetchedFile(const std::string& remote, const std::string& local);
    // The game-executable message's download; false when the run ended.
    bool FetchGameExecutable();

    PatchWindow& window_;
    const TicketParams& ticket_;
    std::string patchHost_;
    PatchRunSetup setup_;

    std::array<std::string, kMessageCount> messages_;
    std::string gameArguments_;
    std::unique_ptr<VersionManager> versions_;
    std::unique_ptr<DownloadManager> downloads_;
    std::unique_ptr<Catalogue> catalogue_;       // the accepted signed catalogue, if any
    std::unique_ptr<GrowingFileHash> arriving_;  // the current transfer's bytes so far

    std::unique_ptr<UpdateFileInfo> current_;
    std::deque<std::unique_ptr<UpdateFileInfo>> downloadQueue_;
    std::vector<std::unique_ptr<UpdateFileInfo>> doneList_;
    std::deque<std::string> extractionQueue_;
    std::vector<std::string> repairList_;

    ProgressDisplay display_;

    bool fileCheckMode_ = false;
    // From the plan's patching state until every archive is applied.
    bool patching_ = false;
    bool userCheck_ = false;
    bool gameReady_ = false;
    bool closeAllowed_ = false;
    std::uint32_t autoStart_ = 0;

    int manifestFailures_ = 0;
    // A transfer failed or the run was given up: later notifications must not move it on.
    bool runEnded_ = false;
    // Extraction delivers window messages; a close or cancel arriving then waits for its end.
    bool extracting_ = false;
    bool closeDeferred_ = false;
    bool cancelDeferred_ = false;
    bool closed_ = false;
};

}  // namespace svt
