// The application object: one per program, run from wWinMain.
//
//   int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
//       MyApp app;
//       return app.Run(instance);
//   }
//
// Run calls InitInstance; a program whose work happens inside InitInstance (a modal main window)
// returns false there and ends without a message loop of its own.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace svt {

class Dialog;

class Application {
  public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Initialises, runs the message loop when InitInstance asks for it, and returns the exit
    // code.
    int Run(HINSTANCE instance);

    HINSTANCE Instance() const { return instance_; }
    const std::string& RegistryKey() const { return registryKey_; }
    Dialog* MainWindow() const { return mainWindow_; }

    // The running application, or null.
    static Application* Current();

  protected:
    // The program's start. True keeps the program running in a message loop until WM_QUIT.
    virtual bool InitInstance() = 0;
    // Called last; its result is the exit code. By default the WM_QUIT code of the message
    // loop, or 0 when none ran.
    virtual int ExitInstance();

    // The company text under which the application's own registry settings would be kept.
    // Nothing is written to the registry by setting it.
    void SetRegistryKey(std::string_view company);
    void SetMainWindow(Dialog* window) { mainWindow_ = window; }

  private:
    int RunMessageLoop();

    HINSTANCE instance_ = nullptr;
    std::string registryKey_;
    Dialog* mainWindow_ = nullptr;
    int quitCode_ = 0;
};

}  // namespace svt
