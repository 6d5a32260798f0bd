// patcher.exe: the Sorvanta patcher and launcher.
#include <windows.h>

#include "app/svt_patcher_app.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    svt::CSvtPatcherApp app;
    return app.Run(instance);
}
