/*
 * Turns transfer and applying counts into the bar ranges, positions and texts of the progress
 * display, and formats sizes for them. For downloads, DownloadStart or RepairStart set the totals,
 * FileStart, FileKept and FileAgain move between files, and Progress or CountKept add bytes;
 * ShowCounts then derives both bars, the percentage and the byte counter from fileBytes and
 * doneBytes. Applying uses a fixed scale of kApplySteps instead: ApplyStart resets both bars,
 * ApplyNextArchive advances the archive, and ApplyProgress gives each archive an equal share of
 * the overall bar.
 */
#include "workflow/progress_display.h"

#include <cstdio>

#include "launch/message_table.h"

namespace svt {

namespace {

constexpr std::uint32_t kMiB = 1u << 20;
// The applying bars' steps: fine enough to move visibly, coarse enough to repaint seldom.
constexpr int kApplySteps = 1000;

// snprintf cuts output longer than the 64-byte buffer and always terminates it.
template <typename... Args>
std::string Format(const char* format, Args... args) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

}  // namespace

// Each unit keeps only the whole part of a shift, so 1,572,864 bytes (1.5 MiB) shows as "1 MB";
// values from 2^30 up show in GB.
std::string FormatSize(std::uint32_t x) {
    if (x >= (1u << 30)) return Format("%d GB", static_cast<int>(x >> 30));
    if (x >= (1u << 20)) return Format("%d MB", static_cast<int>(x >> 20));
    if (x >= (1u << 10)) return Format("%d KB", static_cast<int>(x >> 10));
    return Format("%d Byte", static_cast<int>(x));
}

// The total is widened to 64 bits before the multiplication, so a 2 GiB total asks for more than 6
// GiB free without overflowing.
bool HasEnoughSpace(std::uint64_t freeBytes, std::uint32_t totalBytes) {
    return freeBytes > 3ull * totalBytes;
}

// Above 1 MiB amounts are shifted into KiB, so a total near 4 GiB still fits the int range of a
// bar; 10 MiB becomes 10240.
std::uint32_t ProgressDisplay::Scaled(std::uint32_t bytes) const {
    return totalBytes > kMiB ? bytes >> 10 : bytes;
}

void ProgressDisplay::RunStart() {
    fileBytes = 0;
    doneBytes = 0;
    downloadNumber = 0;
}

void ProgressDisplay::StartTotals(std::uint32_t total) {
    totalBytes = total;
    doneBytes = 0;
    rateBytes = 0;
    fileBar.position = 0;
    overallBar = {0, static_cast<int>(Scaled(total)), 0};
}

void ProgressDisplay::DownloadStart(std::uint32_t total, std::size_t queued, int patchCount) {
    StartTotals(total);
    texts.counter = Format("%2d / %2d", static_cast<int>(queued), patchCount);
}

void ProgressDisplay::RepairStart(std::uint32_t total) {
    StartTotals(total);
    texts.counter = Format("%d / %d", 0, static_cast<int>(total));
}

void ProgressDisplay::FileStart(std::uint32_t size, std::size_t runCount) {
    ++downloadNumber;
    texts.counter =
        Format("%2d / %2d", static_cast<int>(downloadNumber), static_cast<int>(runCount));
    fileBar = {0, static_cast<int>(size), 0};
    fileBytes = 0;
}

// The speed is rateBytes over whole seconds since startTick; the unsigned subtraction stays right
// across a tick wraparound. E.g. 3,000,000 bytes after 2,500 ms give 1,500,000 per second, and
// 6,000,000 bytes left give 4 s, shown "00:04". Under one second, or at zero speed, no time is
// shown.
void ProgressDisplay::Progress(std::uint32_t n, std::uint32_t nowTick) {
    fileBytes += n;
    doneBytes += n;
    rateBytes += n;

    std::uint32_t rate = 0;
    const std::uint32_t elapsed = nowTick - startTick;
    if (elapsed >= 1000) rate = rateBytes / (elapsed / 1000);

    ShowCounts();

    if (rate > 0) {
        const std::uint32_t left = totalBytes > doneBytes ? totalBytes - doneBytes : 0;
        const std::uint32_t remaining = left / rate;
        texts.timeLabel = kTextTimeLabel;
        texts.timeText =
            Format("%02d:%02d", static_cast<int>(remaining / 60), static_cast<int>(remaining % 60));
    } else {
        texts.timeLabel.clear();
        texts.timeText.clear();
    }
}

void ProgressDisplay::ShowCounts() {
    fileBar.position = static_cast<int>(fileBytes);
    overallBar.position = static_cast<int>(Scaled(doneBytes));

    const std::uint32_t scaledTotal = Scaled(totalBytes);
    // An empty total counts as complete. Otherwise scaled values are used: 5 MiB done of 20 MiB
    // gives 5120 / 20480, so 25.
    const int percent = scaledTotal == 0
                            ? 100
                            : static_cast<int>(100.0f * static_cast<float>(Scaled(doneBytes)) /
                                               static_cast<float>(scaledTotal));
    texts.percent = percent >= 100 ? "100%" : Format("%2d", percent) + "%";
    texts.counter = FormatSize(doneBytes) + " / " + FormatSize(totalBytes);
}

void ProgressDisplay::CountKept(std::uint32_t n) {
    fileBytes += n;
    doneBytes += n;
    ShowCounts();
}

void ProgressDisplay::FileKept(std::uint32_t size, std::size_t runCount) {
    FileStart(size, runCount);
    CountKept(size);
}

// Only the current file's bytes are taken back, floored at zero; downloadNumber steps back so the
// following FileStart counts the same file again.
void ProgressDisplay::FileAgain() {
    doneBytes = doneBytes > fileBytes ? doneBytes - fileBytes : 0;
    rateBytes = rateBytes > fileBytes ? rateBytes - fileBytes : 0;
    fileBytes = 0;
    if (downloadNumber > 0) --downloadNumber;
    ShowCounts();
}

void ProgressDisplay::ApplyStart(std::size_t archiveCount) {
    applyArchives_ = archiveCount;
    applyArchive_ = 0;
    fileBar = {0, kApplySteps, 0};
    overallBar = {0, kApplySteps, 0};
    texts.percent = Format("%2d", 0) + "%";
    ClearCounterAndTime();
}

void ProgressDisplay::ApplyNextArchive() {
    ++applyArchive_;
    // A handler that ran during the pass may have queued one more.
    if (applyArchive_ > applyArchives_) applyArchives_ = applyArchive_;
    fileBar.position = 0;
}

// Example: third of four archives, 50 of 200 entries applied: archiveSteps 250, overall (1000 * 2
// + 250) / 4 = 562, shown as "56%". The old bar positions are compared in whole percents before
// they are overwritten.
bool ProgressDisplay::ApplyProgress(std::uint64_t done, std::uint64_t count) {
    if (done > count) done = count;
    // An archive without entries is applied as soon as it is opened.
    const std::uint64_t archiveSteps = count == 0 ? kApplySteps : kApplySteps * done / count;
    // Before the first archive no archives count as done, and a count of zero is treated as one
    // archive, so the division below never divides by zero.
    const std::uint64_t archivesBefore = applyArchive_ == 0 ? 0 : applyArchive_ - 1;
    const std::uint64_t archives = applyArchives_ == 0 ? 1 : applyArchives_;
    const int overall = static_cast<int>((kApplySteps * archivesBefore + archiveSteps) / archives);
    const auto percentOf = [](std::uint64_t steps) { return steps * 100 / kApplySteps; };
    const bool moved =
        done == count ||
        percentOf(static_cast<std::uint64_t>(fileBar.position)) != percentOf(archiveSteps) ||
        percentOf(static_cast<std::uint64_t>(overallBar.position)) !=
            percentOf(static_cast<std::uint64_t>(overall));
    fileBar.position = static_cast<int>(archiveSteps);
    overallBar.position = overall;
    const int percent = overall * 100 / kApplySteps;
    texts.percent = percent >= 100 ? "100%" : Format("%2d", percent) + "%";
    texts.counter = Format("%u / %u", static_cast<unsigned>(done), static_cast<unsigned>(count));
    return moved;
}

void ProgressDisplay::ClearCounterAndTime() {
    texts.counter.clear();
    texts.timeLabel.clear();
    texts.timeText.clear();
}

}  // namespace svt
