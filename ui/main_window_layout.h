// Where the main window and its controls sit. The window is a fixed picture of 1024 x 576
// pixels at 96 DPI, so every control gets a pixel place of its own, whatever face the system
// gives the template's dialog font; on a denser screen all of it is scaled alike.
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

// Colour and font of each of the five texts (controls 1014 to 1018), in control order; the
// font's cell height and average width in pixels at 96 DPI.
struct TextLook {
    COLORREF colour;
    const wchar_t* face;
    int height;
    int width;
};
const std::array<TextLook, 5>& MainWindowTextLooks();
// The look of text `index`, its font scaled to `dpi`.
TextLook MainWindowTextLook(size_t index, UINT dpi);

// Sizes the window to its picture, centres it on the work area of its monitor and puts every
// control of MainWindowPlaces at its place, shown; all of it scaled from 96 DPI to `dpi`.
void PlaceMainWindow(HWND window, UINT dpi = USER_DEFAULT_SCREEN_DPI);

// Puts every control at its place scaled to `dpi`; the window keeps its own place and size.
void PlaceMainWindowControls(HWND window, UINT dpi);

}  // namespace svt
