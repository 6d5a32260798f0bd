#include "ui/paint_pacer.h"

namespace svt {

PaintPacer::Decision PaintPacer::Changed(DWORD now) {
    // Unsigned differences stay right when the tick count wraps.
    const DWORD since = now - lastPaint_;
    // A timer comes only when the queue is empty: a stream of changes must not wait for it.
    if (!paintedOnce_ || since >= framePeriod_) return {Action::kPaintNow};
    if (timerStarted_) return {Action::kWait};
    timerStarted_ = true;
    return {Action::kStartTimer, framePeriod_ - since};
}

void PaintPacer::Painted(DWORD now) {
    lastPaint_ = now;
    paintedOnce_ = true;
    timerStarted_ = false;
}

}  // namespace svt
