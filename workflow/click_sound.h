// When a command of the main window plays its click sound.
#pragma once

namespace svt {

enum class ClickSound { kNone, kBefore, kAfter };

// Closing and the settings dialog sound before they act (a dialog that is already open stays
// silent); command 1010 is silent; every other command sounds once it has acted.
ClickSound ClickSoundOf(int command, bool settingsShown);

}  // namespace svt
