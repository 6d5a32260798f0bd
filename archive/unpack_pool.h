// Unpacking the entries of one archive on a few worker threads.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "archive/archive_extractor.h"
#include "archive/unpack_plan.h"
#include "archive/unpack_progress.h"
#include "archive/zip_reader.h"

namespace svt {

// Writes the planned entries of the archive `opened` reads on `workers` threads, each with a
// reader of its own; the calling thread is one of them. Entries are begun in archive order; one
// that names the same file as an earlier one waits until that one is done. Progress is counted on
// the calling thread as entries finish. No entry is begun once `stop` is set or an entry found the
// volume full or its file held; entries being written then are given up, leaving nothing of them
// behind.
ArchiveResult UnpackOnWorkers(const std::wstring& archivePath, const ZipReader& opened,
                              const std::vector<PlannedEntry>& plan, const std::wstring& root,
                              std::size_t workers, UnpackProgress& progress, const StopFlag* stop);

}  // namespace svt
