// Counting the entries of an archive as they finish and telling the caller, on its own thread,
// with the entries left out noted for its report.
#pragma once

#include "archive/archive_extractor.h"
#include "archive/entry_extraction.h"

namespace svt {

class UnpackProgress {
  public:
    UnpackProgress(std::size_t entryCount, std::uint64_t byteCount, const EntryTick& afterEvenEntry,
                   const ProgressTick& progress, UnpackReport* report = nullptr)
        : afterEvenEntry_(afterEvenEntry), progress_(progress), report_(report) {
        done_.entryCount = entryCount;
        done_.byteCount = byteCount;
    }

    // Counts one finished entry; the first, third, ... and the last one tick.
    void Count(const EntryResult& entry) {
        const bool even = done_.entriesDone % 2 == 0;
        ++done_.entriesDone;
        done_.bytesDone += entry.size;
        if (report_) NoteEntry(*report_, entry);
        if (even && afterEvenEntry_) afterEvenEntry_();
        if ((even || done_.entriesDone == done_.entryCount) && progress_) progress_(done_);
    }

  private:
    const EntryTick& afterEvenEntry_;
    const ProgressTick& progress_;
    UnpackReport* report_;
    ExtractProgress done_;
};

}  // namespace svt
