// The patcher's application object: checks the launch ticket, keeps to a single instance,
// prepares the skin store and runs the main window modally. The program ends with the window.
#pragma once

#include "framework/application.h"

namespace svt {

class SingleInstanceMutex;

// The application's registry key text. Nothing of the program is stored under it; the
// client's own settings live under HKCU\Software\SORVANTA.
inline constexpr char kApplicationRegistryKey[] =
    "로컬 애플리케이션 마법사에서 생성된 애플리케이션";

class CSvtPatcherApp : public Application {
  protected:
    // Does the whole run and returns false: there is no message loop after the main window.
    bool InitInstance() override;

  private:
    void PrepareSkinStore();
    void RunMainWindow(SingleInstanceMutex& instance);
};

}  // namespace svt
