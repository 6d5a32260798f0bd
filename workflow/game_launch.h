// Starting the game, and the desktop shortcut to the channel's web site.
#pragma once

#include <string>

#include "launch/launch_ticket.h"

namespace svt {
struct RunContext;
}

namespace svt {

// The full-screen adjustment of Config.ini before a start: in modes 0 and 2 a size of the
// screen less 120 x 90 (what the settings dialog stores for a screen-sized window) becomes
// the screen size again, and the DirectX mode is reset to 0. Other modes leave the file alone.
void AdjustConfigForLaunch(const std::string& configPath, int screenWidth, int screenHeight);

// Starts "Sorvanta.exe" of the current directory with the game arguments; does not wait.
void StartGameExecutable(const std::string& executable, const std::string& arguments);

// The user's desktop folder as the shell knows it; empty when it cannot say.
std::wstring DesktopFolder();

// The channel's web site address for the desktop shortcut.
std::string ShortcutAddress(const TicketParams& ticket);

// Writes a ".url" (Internet shortcut) or ".lnk" (shell link) file; other extensions: false.
bool CreateShortcut(const std::string& target, const std::string& shortcutPath,
                    const std::string& iconPath);

// The run's end for the player: the game's start, and the desktop shortcut to the web site.
class GameLauncher {
  public:
    explicit GameLauncher(RunContext& run) : run_(run) {}

    // Starts the game when the client is ready and the version state is usable.
    void LaunchGame();
    // The channel's web site shortcut on the desktop, with the game's icon.
    void CreateDesktopShortcut();

  private:
    RunContext& run_;
};

}  // namespace svt
