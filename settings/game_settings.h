// The game client's display settings, section "CONFIG" of Config.ini in the game folder.
#pragma once

#include <string>

namespace svt {

struct GameSettings {
    int windowMode = 0;  // 0 full screen, 1 windowed, 2 full screen 4:3; -1 none selected
    int width = 1024;
    int height = 768;
    int dxMode = 0;  // DirectX mode (key DXMODE11): 0 DirectX 9, 1 DirectX 11; -1 none selected
};

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// A windowed game as large as the display is stored this much smaller, so that its frame
// fits on the screen; reading undoes it.
inline constexpr int kWindowedWidthMargin = 120;
inline constexpr int kWindowedHeightMargin = 90;

// The full path of Config.ini in a game folder (UTF-8; the folder may end with a backslash).
std::string GameSettingsPath(const std::string& gameFolder);

// The primary display's current size.
ScreenSize PrimaryScreenSize();

// Applies the file's values over `current`: a negative WINMODE keeps the window mode, a
// missing DXMODE11 reads as 0, and a size of exactly the screen less the windowed margins
// reads as the screen size; otherwise only positive sizes are taken.
GameSettings ReadGameSettings(const std::string& configPath, const GameSettings& current,
                              ScreenSize screen);

// Shrinks a windowed full-display size by the windowed margins before it is written.
GameSettings AdjustWindowedSize(const GameSettings& values, ScreenSize screen);

// Writes WINMODE, WIDTH, HEIGHT and DXMODE11 in this order; every other key and section of
// the file stays. The file and the section are created when missing.
bool WriteGameSettings(const std::string& configPath, const GameSettings& values);

}  // namespace svt
