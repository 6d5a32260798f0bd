// What the patch run needs from the window it runs in.
//
// The real main window implements it; tests can run the same logic against a small window of
// their own.
#pragma once

#include <windows.h>

#include <string>

#include "framework/server_address.h"
#include "resources/resource_ids.h"
#include "workflow/progress_display.h"

namespace svt {

// Control ids of the main window that the run touches: the template's own ids.
enum ControlId : int {
    kIdStart = IDC_BTN_START,
    kIdAutoStart = IDC_CHK_AUTOSTART,
    kIdClose = IDC_BTN_CLOSE,
    kIdSettings = IDC_BTN_SETTINGS,
    kIdFileCheck = IDC_BTN_FILECHECK,
    kIdFileBar = IDC_PROGRESS_FILE,
    kIdOverallBar = IDC_PROGRESS_TOTAL,
};

class PatchWindow {
  public:
    virtual ~PatchWindow() = default;

    // The window that receives the run's posted messages and the transfer notifications.
    virtual HWND Handle() const = 0;

    // Pushes the display texts into their controls.
    virtual void ShowTexts(const DisplayTexts& texts) = 0;
    // Sets a bar's range and position (kIdFileBar or kIdOverallBar).
    virtual void ShowBar(int id, const BarState& bar) = 0;
    virtual void EnableButton(int id, bool enable) = 0;
    virtual void SetAutoStartSwitch(bool on) = 0;
    // Loads the news page of the player's channel from the patch server into the notice panel,
    // once per run.
    virtual void ShowNoticePage(const ServerAddress&) {}

    // A message box owned by the window; returns the button pressed (IDOK, IDYES, IDNO).
    virtual int Ask(const std::string& text, UINT type) = 0;

    // Delivers every message waiting in the thread's queue straight to its window.
    virtual void DeliverPendingMessages() = 0;

    // Ends the modal run without the closing sequence (the self-update's end).
    virtual void QuitRun() = 0;
    // Ends the process at once with an exit code (a file whose size the server cannot report).
    virtual void ExitNow(int code) = 0;
    // The default processing of the close message: the dialog ends.
    virtual void FinishClose() = 0;
};

}  // namespace svt
