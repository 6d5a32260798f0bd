/*
 * Maps a main-window command to when its click sound plays (never, before the command acts, or
 * after it); only the settings command depends on the second argument.
 */
#include "workflow/click_sound.h"

namespace svt {

ClickSound ClickSoundOf(int command, bool settingsShown) {
    switch (command) {
        case 1010:
            return ClickSound::kNone;
        case 1004:  // close
        case 1037:  // the close confirmation's other command
            return ClickSound::kBefore;
        case 1006:  // settings
            return settingsShown ? ClickSound::kNone : ClickSound::kBefore;
        default:
            return ClickSound::kAfter;
    }
}

}  // namespace svt
