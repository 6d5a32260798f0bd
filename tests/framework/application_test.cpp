// The application object: what Run does with InitInstance's answer.
#include <gtest/gtest.h>

#include "framework/application.h"

namespace svt {
namespace {

class ScriptedApp : public Application {
  public:
    explicit ScriptedApp(bool keepRunning) : keepRunning_(keepRunning) {}
    Application* currentDuringInit = nullptr;

  protected:
    bool InitInstance() override {
        currentDuringInit = Current();
        SetRegistryKey("로컬 애플리케이션");
        // A loop that runs ends with this code; an app that returns false never reads it.
        PostQuitMessage(7);
        return keepRunning_;
    }

  private:
    bool keepRunning_;
};

// Takes a WM_QUIT left in this thread's queue, so the next test starts clean.
void DrainQuit() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

TEST(ApplicationTest, FalseFromInitEndsAtOnceWithTheDefaultExitCode) {
    ScriptedApp app(false);
    EXPECT_EQ(app.Run(GetModuleHandleW(nullptr)), 0);
    EXPECT_EQ(app.currentDuringInit, &app);
    EXPECT_EQ(app.RegistryKey(), "로컬 애플리케이션");
    EXPECT_EQ(app.Instance(), GetModuleHandleW(nullptr));
    DrainQuit();
}

TEST(ApplicationTest, TrueFromInitRunsTheLoopUntilQuit) {
    ScriptedApp app(true);
    EXPECT_EQ(app.Run(GetModuleHandleW(nullptr)), 7);
}

TEST(ApplicationTest, CurrentIsClearedWhenTheAppGoes) {
    { ScriptedApp app(false); }
    EXPECT_EQ(Application::Current(), nullptr);
}

}  // namespace
}  // namespace svt
