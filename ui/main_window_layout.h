// Where the main window and its controls sit. The window is a fixed picture of 1024 x 576
// pixels, so every control gets a pixel place of its own, whatever face the system gives the
// template's dialog font.
#pragma once

#include <windows.h>

#include <array>

namespace svt {

inline constexpr int kMainWindowWidth = 1024;
inline constexpr int kMainWindowHeight = 576;

struct ControlPlace {
    int id;
    RECT rect;  // parent client coordinates, pixels
};

// The buttons, the notice pane, the five texts and the two bars, in the order they are placed.
const std::array<ControlPlace, 19>& MainWindowPlaces();

// Sizes the window to its picture, centres it on the work area of its monitor and puts every
// control of MainWindowPlaces at its place, shown.
void PlaceMainWindow(HWND window);

}  // namespace svt
