#include "ui/paint_pacer.h"

namespace svt {

PaintPacer::Decision PaintPacer::Changed(DWORD now) {
    if (timerStarted_) return {Action::kWait};
    // Unsigned differences stay right when the tick count wraps.
    const DWORD since = now - lastPaint_;
    if (!paintedOnce_ || since >= framePeriod_) return {Action::kPaintNow};
    timerStarted_ = true;
    return {Action::kStartTimer, framePeriod_ - since};
}

void PaintPacer::Painted(DWORD now) {
    lastPaint_ = now;
    paintedOnce_ = true;
    timerStarted_ = false;
}

}  // namespace svt
