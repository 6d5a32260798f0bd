#include "app/svt_patcher_app.h"

#include <windows.h>
#include <commctrl.h>

#include "build_config.h"
#include "launch/launch_context.h"
#include "launch/single_instance.h"
#include "launch/startup_ticket.h"
#include "framework/control_hosting.h"
#include "skin/global.h"
#include "ui/svt_patcher_dlg.h"
#include "workflow/early_fetch.h"
#include "workflow/run_log.h"

namespace svt {

namespace {

void InitCommonControlClasses() {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
}

}  // namespace

bool CSvtPatcherApp::InitInstance() {
    TicketParams ticket;
    std::string refusal;
    if (!AcceptLaunchTicket(ticket, &refusal)) {
        RunLog::Process().Line("ticket refused: " + refusal);
        PostQuitMessage(0);
        return false;
    }
    RunLog::Process().Line("ticket accepted: channel " + ticket.channelTag);
    SetLaunchTicket(std::move(ticket));

    SingleInstanceMutex instance(kSingleInstanceMutexName);
    if (instance.AnotherInstanceRuns()) return false;
    // The run's first request goes out now, while the window is still being made.
    const EarlyFetch early(config::kPatchHost, kClientRegistryPath, kDefaultStallLimitMs);

    InitCommonControlClasses();
    // The notice browser's web control needs OLE on this thread while the window lives.
    ControlHosting hosting;
    SetRegistryKey(kApplicationRegistryKey);
    PrepareSkinStore();
    RunMainWindow(instance);
    return false;
}

void CSvtPatcherApp::PrepareSkinStore() {
    // Only the colours: the skinned dialog's images load when one first opens.
    GlobalSkin().SetSkinColours();
}

// The mutex goes as soon as the window has closed, before the window object is destroyed.
void CSvtPatcherApp::RunMainWindow(SingleInstanceMutex& instance) {
    CSvtPatcherDlg window;
    SetMainWindow(&window);
    window.DoModal();
    instance.Release();
    SetMainWindow(nullptr);
}

}  // namespace svt
