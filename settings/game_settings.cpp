/*
 * Reads and writes the game's display settings through the Windows profile calls, on section
 * CONFIG of Config.ini. ReadGameSettings lays the file's values over the given ones and undoes the
 * windowed margin. AdjustWindowedSize applies that margin before WriteGameSettings stores the four
 * keys. A windowed game as large as the display therefore reads back as the display size.
 */
#include "settings/game_settings.h"

#include <windows.h>

#include "framework/text.h"

namespace svt {

namespace {

constexpr wchar_t kSection[] = L"CONFIG";

int ReadInt(const std::wstring& file, const wchar_t* key, int fallback) {
    // The profile call returns the fallback when the key or the file is missing. The cast turns a
    // fallback of -1 back into -1.
    return static_cast<int>(GetPrivateProfileIntW(kSection, key, fallback, file.c_str()));
}

bool WriteInt(const std::wstring& file, const wchar_t* key, int value) {
    return WritePrivateProfileStringW(kSection, key, std::to_wstring(value).c_str(),
                                      file.c_str()) != FALSE;
}

// On a 1920x1080 screen, a stored 1800x990 matches, because 1800+120=1920 and 990+90=1080.
bool IsWindowedMargin(int width, int height, ScreenSize screen) {
    return width + kWindowedWidthMargin == screen.width &&
           height + kWindowedHeightMargin == screen.height;
}

}  // namespace

std::string GameSettingsPath(const std::string& gameFolder) {
    // With no folder, the file is looked up relative to the current directory.
    if (gameFolder.empty()) return ".\\Config.ini";
    const bool endsWithSeparator = gameFolder.back() == '\\' || gameFolder.back() == '/';
    return gameFolder + (endsWithSeparator ? "" : "\\") + "Config.ini";
}

ScreenSize PrimaryScreenSize() {
    return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

GameSettings ReadGameSettings(const std::string& configPath, const GameSettings& current,
                              ScreenSize screen) {
    const std::wstring file = Widen(configPath);
    GameSettings values = current;
    const int windowMode = ReadInt(file, L"WINMODE", -1);
    // The -1 fallback means WINMODE is absent, so the current mode stays.
    if (windowMode >= 0) values.windowMode = windowMode;
    // Unlike the other keys, a missing DXMODE11 replaces the current value with 0.
    values.dxMode = ReadInt(file, L"DXMODE11", 0);
    const int width = ReadInt(file, L"WIDTH", -1);
    const int height = ReadInt(file, L"HEIGHT", -1);
    // This test does not look at the window mode. A stored 1800x990 on a 1920x1080 screen becomes
    // 1920x1080 and returns before the positive-size rule.
    if (IsWindowedMargin(width, height, screen)) {
        values.width = screen.width;
        values.height = screen.height;
        return values;
    }
    // Missing keys (-1) and zero sizes keep the current width and height.
    if (width > 0) values.width = width;
    if (height > 0) values.height = height;
    return values;
}

GameSettings AdjustWindowedSize(const GameSettings& values, ScreenSize screen) {
    GameSettings adjusted = values;
    // Only window mode 1 at exactly the screen size is shrunk: 1920x1080 is stored as 1800x990.
    if (values.windowMode == 1 && values.width == screen.width && values.height == screen.height) {
        adjusted.width -= kWindowedWidthMargin;
        adjusted.height -= kWindowedHeightMargin;
    }
    return adjusted;
}

bool WriteGameSettings(const std::string& configPath, const GameSettings& values) {
    const std::wstring file = Widen(configPath);
    // All four are attempted even when one fails, as the game reads each on its own.
    bool ok = WriteInt(file, L"WINMODE", values.windowMode);
    // WriteInt comes before `&& ok` so that each write still runs after an earlier one failed.
    ok = WriteInt(file, L"WIDTH", values.width) && ok;
    ok = WriteInt(file, L"HEIGHT", values.height) && ok;
    ok = WriteInt(file, L"DXMODE11", values.dxMode) && ok;
    return ok;
}

}  // namespace svt
