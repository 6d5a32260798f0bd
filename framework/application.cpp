/*
 * Holds a pointer to the most recently constructed application for Current, and runs the program
 * as InitInstance, then a message loop only when InitInstance returns true, then ExitInstance for
 * the exit code.
 */
#include "framework/application.h"

namespace svt {

namespace {
Application* g_current = nullptr;
}  // namespace

Application::Application() { g_current = this; }

Application::~Application() {
    // Only the registered instance clears the pointer, so destroying another one leaves Current
    // intact.
    if (g_current == this) g_current = nullptr;
}

Application* Application::Current() { return g_current; }

int Application::Run(HINSTANCE instance) {
    instance_ = instance;
    if (InitInstance()) quitCode_ = RunMessageLoop();
    return ExitInstance();
}

int Application::ExitInstance() { return quitCode_; }

void Application::SetRegistryKey(std::string_view company) { registryKey_ = company; }

int Application::RunMessageLoop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

}  // namespace svt
