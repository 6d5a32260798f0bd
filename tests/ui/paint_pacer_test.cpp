/*
 * Checks PaintPacer against scripted timelines of change ticks. Each step feeds one change to
 * Changed and compares the decision it returns. Painted is then called only for steps that give a
 * paint tick, so later decisions are measured from the last real paint. Each case is named after
 * the rule it shows.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "ui/paint_pacer.h"

namespace svt {
namespace {

using Action = PaintPacer::Action;

// Each step: a change at `tick`, what the pacer asks for, and whether the window then paints
// (at once, or when the timer it started fires at `paintTick`).
struct Step {
    // Tick of the change passed to Changed.
    DWORD tick;
    Action action;
    // Expected timer delay; checked only when the action is kStartTimer.
    DWORD delay;
    // Empty when nothing paints after this step, so the pacer keeps its earlier paint time.
    std::optional<DWORD> paintTick;
};

struct PacerCase {
    const char* name;
    std::vector<Step> steps;
};

class PaintPacerTest : public ::testing::TestWithParam<PacerCase> {};

TEST_P(PaintPacerTest, PaintsAtMostOnceAFrameAndNeverLosesTheLastChange) {
    // With a 40-tick frame, a change 10 ticks after a paint gets a 30-tick timer: 1000 + 40 - 1010
    // = 30.
    PaintPacer pacer(40);
    for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
        const Step& step = GetParam().steps[i];
        SCOPED_TRACE(i);
        const PaintPacer::Decision decision = pacer.Changed(step.tick);
        EXPECT_EQ(decision.action, step.action);
        // A zero delay in the other steps is never compared, so only timer steps fix the delay.
        if (step.action == Action::kStartTimer) {
            EXPECT_EQ(decision.delay, step.delay);
        }
        if (step.paintTick) pacer.Painted(*step.paintTick);
    }
}

// In the wrapping case the tick difference is unsigned: 5 - 0xFFFFFFF0 is 21, so the delay is 40 -
// 21 = 19. 0x40 - 0x18 is 40, a full frame, so it paints at once. The tick-zero case shows that a
// paint at tick 0 still counts as a frame.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaintPacerTest,
    ::testing::Values(
        PacerCase{"FirstChangePaintsAtOnce", {{5000, Action::kPaintNow, 0, 5000}}},
        PacerCase{"ChangesWithinAFrameWaitForOneTimer",
                  {{1000, Action::kPaintNow, 0, 1000},
                   {1010, Action::kStartTimer, 30, std::nullopt},
                   {1020, Action::kWait, 0, std::nullopt},
                   {1039, Action::kWait, 0, 1040},
                   // The timer painted the newest state; the next frame starts from there.
                   {1050, Action::kStartTimer, 30, std::nullopt}}},
        PacerCase{"AStreamOfChangesDoesNotWaitForALateTimer",
                  {{1000, Action::kPaintNow, 0, 1000},
                   {1010, Action::kStartTimer, 30, std::nullopt},
                   {1060, Action::kPaintNow, 0, 1060},
                   {1070, Action::kStartTimer, 30, std::nullopt}}},
        PacerCase{"AChangeAFrameLaterPaintsAtOnce",
                  {{1000, Action::kPaintNow, 0, 1000},
                   {1040, Action::kPaintNow, 0, 1040},
                   {1200, Action::kPaintNow, 0, 1200}}},
        PacerCase{"TheTickCountWrapping",
                  {{0xFFFFFFF0u, Action::kPaintNow, 0, 0xFFFFFFF0u},
                   {5, Action::kStartTimer, 19, 0x00000018u},
                   {0x00000040u, Action::kPaintNow, 0, std::nullopt}}},
        PacerCase{"AChangeAtTickZeroBeforeAnyPaint",
                  {{0, Action::kPaintNow, 0, 0}, {10, Action::kStartTimer, 30, std::nullopt}}}),
    [](const ::testing::TestParamInfo<PacerCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace svt
