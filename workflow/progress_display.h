// The numbers and texts behind the main window's progress display.
//
// Pure arithmetic: the window pushes the texts into its controls when it refreshes, and moves
// its two bars to the ranges and positions kept here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace svt {

// "%d GB" / "%d MB" / "%d KB" / "%d Byte", integer shifts, no rounding.
std::string FormatSize(std::uint32_t bytes);

// Enough space when free > 3 x total, in 64 bits.
bool HasEnoughSpace(std::uint64_t freeBytes, std::uint32_t totalBytes);

struct BarState {
    int lower = 0;
    int upper = 100;
    int position = 0;
};

struct DisplayTexts {
    std::string percent;    // control 1014
    std::string status;     // control 1015
    std::string counter;    // control 1016
    std::string timeLabel;  // control 1017
    std::string timeText;   // control 1018
};

class ProgressDisplay {
  public:
    DisplayTexts texts;
    BarState fileBar;
    BarState overallBar;

    std::uint32_t fileBytes = 0;
    std::uint32_t doneBytes = 0;
    std::uint32_t rateBytes = 0;
    std::uint32_t downloadNumber = 0;
    std::uint32_t totalBytes = 0;
    std::uint32_t startTick = 0;

    // The connect step: counters of a new run.
    void RunStart();
    // After the patch plan was queued: `queued` files of the plan's `patchCount`.
    void DownloadStart(std::uint32_t total, std::size_t queued, int patchCount);
    // After the repair list was queued.
    void RepairStart(std::uint32_t total);
    // A file begins: `runCount` is the number of files of the run (shown as "n / count").
    void FileStart(std::uint32_t size, std::size_t runCount);
    // A chunk of n bytes arrived at `nowTick` (milliseconds, wrapping).
    void Progress(std::uint32_t n, std::uint32_t nowTick);
    // n bytes of the current file were kept from before and are not fetched: done on both bars,
    // but no part of the speed, so the remaining time is not made to look shorter.
    void CountKept(std::uint32_t n);
    // A whole file of the run that is not fetched (it was kept): one of the run's files, done.
    void FileKept(std::uint32_t size, std::size_t runCount);
    // The current file is fetched once more from its start: what it counted is taken back, and
    // it begins again as the same file of the run.
    void FileAgain();

    // Applying the downloaded archives: the file bar follows the entries of the archive being
    // unpacked, the overall bar those of all `archiveCount` archives, each archive an equal share;
    // the counter shows the current archive's entries.
    void ApplyStart(std::size_t archiveCount);
    // The next archive begins.
    void ApplyNextArchive();
    // `done` of the current archive's `count` entries are applied. True when the display is worth
    // a repaint: a bar moved by a whole percent, or the archive is complete. A repaint of the
    // window costs more than writing a small entry, so a pass repaints about a hundred times
    // per archive, however many entries it holds.
    bool ApplyProgress(std::uint64_t done, std::uint64_t count);

    // Scaled amounts: in KiB when the run is larger than 1 MiB.
    std::uint32_t Scaled(std::uint32_t bytes) const;
    void ClearCounterAndTime();

  private:
    void StartTotals(std::uint32_t total);
    // The bars, the percentage and the byte counter from the counts.
    void ShowCounts();

    std::size_t applyArchives_ = 0;
    std::size_t applyArchive_ = 0;  // 1 for the first archive; 0 before it
};

}  // namespace svt
