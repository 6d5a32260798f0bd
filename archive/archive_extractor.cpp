/*
 * Unpacks one archive. It opens the archive through a reader, waiting while another program holds
 * it, and plans each entry's target below the root. It then writes the entries either on the
 * calling thread or on a pool whose size the caller names or WorkersFor picks. One UnpackProgress
 * gathers the counts and faults of the whole run, and every public entry point leads to Unpack.
 */
#include "archive/archive_extractor.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "archive/entry_extraction.h"
#include "archive/held_file.h"
#include "archive/unpack_plan.h"
#include "archive/unpack_pool.h"
#include "archive/unpack_progress.h"
#include "archive/zip_reader.h"
#include "framework/folder_path.h"
#include "framework/text.h"

namespace svt {

namespace {

// Below these a pool costs more in threads and readers than it saves.
constexpr std::size_t kPoolMinEntries = 16;
// 4 MiB of uncompressed bytes (4 << 20 = 4,194,304).
constexpr std::uint64_t kPoolMinBytes = 4 << 20;
constexpr std::size_t kMaxWorkers = 8;

std::size_t ProcessorCount() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return system.dwNumberOfProcessors > 0 ? system.dwNumberOfProcessors : 1;
}

// There is no pool for a single entry, nor for fewer than 16 entries holding under 4 MiB;
// otherwise there are as many workers as processors, capped at 8 and at the entry count. Example:
// 100 entries on 4 processors give 4, and 3 large entries on 16 processors give 3.
std::size_t WorkersFor(const ZipReader& reader) {
    if (reader.EntryCount() < 2 ||
        (reader.EntryCount() < kPoolMinEntries && reader.UnpackedSize() < kPoolMinBytes)) {
        return 0;
    }
    return std::min({ProcessorCount(), kMaxWorkers, reader.EntryCount()});
}

ArchiveResult UnpackHere(ZipReader& reader, const std::vector<PlannedEntry>& plan,
                         const std::wstring& root, UnpackProgress& progress, const StopFlag* stop) {
    SharedFolders folders;
    // Asked between the pieces of an entry too: a single large entry must not hold up a stop.
    const GiveUp stopping = [stop] { return stop && stop->load(); };
    bool complete = true;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (stopping()) return ArchiveResult::kStopped;
        const EntryResult entry = ExtractPlannedEntry(reader, i, plan[i], root, folders, stopping);
        // An entry that failed while a stop was asked is taken for the stop, not for a fault, so
        // the result is kStopped rather than kIncomplete.
        if (entry.write != EntryWrite::kWritten && stopping()) return ArchiveResult::kStopped;
        // A full volume ends the archive before the entry is counted, while a held file is counted
        // first, so its entry still reaches the progress and the report.
        if (entry.write == EntryWrite::kOutOfSpace) return ArchiveResult::kOutOfSpace;
        progress.Count(entry);
        if (entry.write == EntryWrite::kHeld) return ArchiveResult::kHeld;
        // Any other failure marks the archive incomplete, but the next entry is still tried.
        if (entry.write != EntryWrite::kWritten) complete = false;
    }
    return complete ? ArchiveResult::kComplete : ArchiveResult::kIncomplete;
}

// A virus scan may hold a freshly downloaded archive for a moment. The reader's own file layer
// does not keep the open's error, so a failed open is taken for a refusal, and only a file that
// is open elsewhere (see IsHeldByAnother) is waited for.
bool OpenWhenFree(ZipReader& reader, const std::wstring& archivePath, const StopFlag* stop) {
    return RetryWhileHeld(
        archivePath,
        [&] {
            if (reader.Open(archivePath)) return true;
            // The reader keeps no error of its own, so access denied is set for the held check to
            // read.
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        },
        [stop] { return stop && stop->load(); });
}

ArchiveResult Unpack(const std::wstring& archivePath, const std::wstring& root,
                     std::optional<std::size_t> workers, const EntryTick& afterEvenEntry,
                     const ProgressTick& progress, const StopFlag* stop, UnpackReport* report) {
    // Without a root no entry path can be formed, so the run ends incomplete before the archive is
    // opened.
    if (root.empty()) return ArchiveResult::kIncomplete;
    ZipReader reader;
    const bool opened = OpenWhenFree(reader, archivePath, stop);
    // A failed open whose file is still held ends as kHeld, or as kStopped when a stop was asked;
    // any other failed open goes on with the unopened reader.
    if (!opened && IsHeldByAnother(archivePath, ERROR_ACCESS_DENIED)) {
        if (stop && stop->load()) return ArchiveResult::kStopped;
        if (report) {
            report->heldFile = archivePath;
            report->heldError = ERROR_SHARING_VIOLATION;
        }
        return ArchiveResult::kHeld;
    }
    UnpackProgress counted(reader.EntryCount(), reader.UnpackedSize(), afterEvenEntry, progress,
                           report);
    const std::vector<PlannedEntry> plan = PlanEntries(reader, root);
    // A count given by the caller, 0 included, replaces the one WorkersFor picks.
    const std::size_t threads = workers.value_or(WorkersFor(reader));
    const ArchiveResult result =
        threads > 0 ? UnpackOnWorkers(archivePath, reader, plan, root, threads, counted, stop)
                    : UnpackHere(reader, plan, root, counted, stop);
    // A failed open never yields kComplete, whatever the unpacking of the unopened reader
    // returned.
    return !opened && result == ArchiveResult::kComplete ? ArchiveResult::kIncomplete : result;
}

}  // namespace

ArchiveResult UnpackArchive(const std::wstring& archivePath, const std::wstring& root,
                            const EntryTick& afterEvenEntry, const ProgressTick& progress,
                            const StopFlag* stop, UnpackReport* report) {
    return Unpack(archivePath, root, std::nullopt, afterEvenEntry, progress, stop, report);
}

ArchiveResult UnpackArchiveWith(std::size_t workers, const std::wstring& archivePath,
                                const std::wstring& root, const EntryTick& afterEvenEntry,
                                const ProgressTick& progress, const StopFlag* stop,
                                UnpackReport* report) {
    return Unpack(archivePath, root, workers, afterEvenEntry, progress, stop, report);
}

bool ExtractArchiveBelow(const std::wstring& archivePath, const std::wstring& root,
                         const EntryTick& afterEvenEntry) {
    return UnpackArchive(archivePath, root, afterEvenEntry) == ArchiveResult::kComplete;
}

bool ExtractArchive(const std::string& archivePath, const std::string& destFolder,
                    const EntryTick& afterEvenEntry) {
    // Both paths are widened from UTF-8, and the folder is made absolute without a trailing
    // separator, as UnpackArchive expects.
    return ExtractArchiveBelow(Widen(archivePath), FullFolderPath(Widen(destFolder)),
                               afterEvenEntry);
}

}  // namespace svt
