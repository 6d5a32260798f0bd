// When the main window paints the run's progress.
//
// The run reports progress far more often than a screen can show it (a transfer after every
// read, thousands of times a second on a fast line), and under Wine each paint of a child of the
// layered main window costs the window thread a copy of the picture to the X server. The window
// paints at once when its last paint is at least a frame ago; otherwise a timer paints the newest
// texts and bars a frame after the last paint (or the next change does, should the timer be late).
#pragma once

#include <windows.h>

namespace svt {

class PaintPacer {
  public:
    enum class Action {
        kPaintNow,    // paint, then call Painted
        kStartTimer,  // start a timer of `delay` ms; paint and call Painted when it fires
        kWait,        // the timer already started shows this change too
    };
    struct Decision {
        Action action;
        DWORD delay = 0;
    };

    explicit PaintPacer(DWORD framePeriod) : framePeriod_(framePeriod) {}

    // Something to show changed at tick `now`.
    Decision Changed(DWORD now);
    // The window painted at tick `now` (its timer, if any, is done).
    void Painted(DWORD now);

  private:
    DWORD framePeriod_;
    DWORD lastPaint_ = 0;
    bool paintedOnce_ = false;
    bool timerStarted_ = false;
};

}  // namespace svt
