// Writing one planned entry of an archive, from whichever thread unpacks it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/archive_extractor.h"
#include "archive/unpack_plan.h"
#include "archive/zip_reader.h"
#include "framework/folder_path.h"
#include "framework/slim_sync.h"

namespace svt {

// The folders made or found so far, shared by the threads of one archive: each folder is looked
// up once, and two threads never race to make the same one.
class SharedFolders {
  public:
    // CreateFoldersFor under the lock.
    bool CreateFor(const std::wstring& root, const std::wstring& path);

  private:
    SlimMutex mutex_;
    KnownFolders known_;
};

// What became of one entry, and how many uncompressed bytes it stood for.
struct EntryResult {
    EntryWrite write = EntryWrite::kFailed;
    std::uint64_t size = 0;
    const PlannedEntry* entry = nullptr;  // the plan's, which outlives every result
    EntryFailure why;                     // when not written
};

// Writes the entry `index` as planned: makes its folders and streams it to its target; a stage
// for an existing target is made in `root`.
EntryResult ExtractPlannedEntry(ZipReader& reader, std::size_t index, const PlannedEntry& planned,
                                const std::wstring& root, SharedFolders& folders,
                                const GiveUp& giveUp = {});

// Adds an entry that was not written to `report`; one given up for a stop is no fault.
void NoteEntry(UnpackReport& report, const EntryResult& result);

}  // namespace svt
