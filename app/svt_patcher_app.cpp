#include "app/svt_patcher_app.h"

#include <windows.h>
#include <commctrl.h>

#include "app/launch_context.h"
#include "app/single_instance.h"
#include "app/startup_ticket.h"
#include "framework/control_hosting.h"
#include "skin/global.h"
#include "ui/svt_patcher_dlg.h"

namespace svt {

namespace {

void InitCommonControlClasses() {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
}

}  // namespace

bool CSvtPatcherApp::InitInstance() {
    TicketParams ticket;
    if (!AcceptLaunchTicket(ticket)) {
        PostQuitMessage(0);
        return false;
    }
    SetLaunchTicket(std::move(ticket));

    SingleInstanceMutex instance(kSingleInstanceMutexName);
    if (instance.AnotherInstanceRuns()) return false;

    InitCommonControlClasses();
    // The notice browser's web control needs OLE on this thread while the window lives.
    ControlHosting hosting;
    SetRegistryKey(kApplicationRegistryKey);
    PrepareSkinStore();
    RunMainWindow(instance);
    return false;
}

void CSvtPatcherApp::PrepareSkinStore() {
    CGlobal& skin = GlobalSkin();
    skin.LoadSkinBitmaps();
    skin.LoadSkinIcons();
    skin.SetSkinColours();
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
