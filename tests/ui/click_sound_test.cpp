// When each command of the main window sounds.
#include <gtest/gtest.h>

#include "workflow/click_sound.h"

namespace svt {
namespace {

// Each listed command, with the settings shown or hidden, maps to sounding before its work, after
// it, or not at all.
TEST(ClickSoundTest, ClosingAndSettingsSoundFirstTheRestAfterwards) {
    struct Case {
        int command;
        bool settingsShown;
        ClickSound sound;
    };
    // Command 1006 sounds first only while the settings are hidden; shown, it stays silent, as
    // 1010 always does.
    const Case cases[] = {
        {1004, false, ClickSound::kBefore}, {1037, false, ClickSound::kBefore},
        {1006, false, ClickSound::kBefore}, {1006, true, ClickSound::kNone},
        {1010, false, ClickSound::kNone},   {1001, false, ClickSound::kAfter},
        {1002, false, ClickSound::kAfter},  {1003, false, ClickSound::kAfter},
        {1005, false, ClickSound::kAfter},  {1012, false, ClickSound::kAfter},
    };
    // A failure names the command and whether the settings were shown.
    for (const Case& c : cases)
        EXPECT_EQ(ClickSoundOf(c.command, c.settingsShown), c.sound)
            << c.command << (c.settingsShown ? " with the settings shown" : "");
}

}  // namespace
}  // namespace svt
