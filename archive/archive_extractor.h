// Extracting one archive into a folder.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace svt {

// Called after entries 0, 2, 4, ... so that a caller on a window's thread can let its pending
// window messages through during a long archive.
using EntryTick = std::function<void()>;

// How far an archive has come: entries looked at (written, skipped or refused) and the
// uncompressed bytes of the file entries among them, out of the archive's totals.
struct ExtractProgress {
    std::size_t entriesDone = 0;
    std::size_t entryCount = 0;
    std::uint64_t bytesDone = 0;
    std::uint64_t byteCount = 0;
};

// Called after entries 0, 2, 4, ... and after the last one.
using ProgressTick = std::function<void(const ExtractProgress&)>;

enum class ArchiveResult {
    kComplete,    // the archive opened and every file entry was written
    kIncomplete,  // it did not open, or an entry was left out
    kOutOfSpace,  // the volume filled up while writing; the rest of the archive was not tried
    kStopped,  // the caller asked to stop; the entries written so far are whole, the rest untried
    kHeld,     // another program kept open a file that an entry replaces; the rest was not tried
};

// An entry that was left out, for the run's log.
struct EntryFault {
    std::string entry;        // its stored name
    std::string cause;        // why, in a few words
    unsigned long error = 0;  // the Win32 error behind it; 0 when the archive is at fault
};

// What an unpacking tells beyond its result.
struct UnpackReport {
    static constexpr std::size_t kKeptFaults = 20;

    std::vector<EntryFault> faults;  // the first kKeptFaults entries left out
    std::size_t faultCount = 0;      // all of them
    std::wstring heldFile;           // kHeld: the file another program holds, and the error
    unsigned long heldError = 0;
};

// Set by another thread to end an unpacking at the next entry boundary.
using StopFlag = std::atomic<bool>;

// Writes every file entry of the archive below `root` (an absolute folder path without a trailing
// separator, see FullFolderPath), creating the folders an entry needs. Directory entries are
// skipped. An entry that would land outside `root`, is damaged or unsupported, or cannot be
// written is left out and the next one is extracted. An entry is written whole or not at all, and
// an existing file is replaced only by a whole entry. Entries naming the same file are written in
// archive order. Several entries may be written at once on threads of its own; the callbacks run
// on the calling thread all the same, counting entries as they finish. When `stop` is set, no
// further entry is begun and those being written are given up between their pieces, even the
// only entry of an archive. A file held open by another program is waited for a few seconds;
// when it stays held, the unpacking ends with kHeld. `report` (when given) receives the entries
// left out and the held file.
ArchiveResult UnpackArchive(const std::wstring& archivePath, const std::wstring& root,
                            const EntryTick& afterEvenEntry, const ProgressTick& progress = {},
                            const StopFlag* stop = nullptr, UnpackReport* report = nullptr);

// The same on `workers` threads of its own (0: on the calling thread alone). UnpackArchive picks
// the number from the processors, and works alone on small archives.
ArchiveResult UnpackArchiveWith(std::size_t workers, const std::wstring& archivePath,
                                const std::wstring& root, const EntryTick& afterEvenEntry,
                                const ProgressTick& progress = {}, const StopFlag* stop = nullptr,
                                UnpackReport* report = nullptr);

// The same, true for kComplete.
bool ExtractArchiveBelow(const std::wstring& archivePath, const std::wstring& root,
                         const EntryTick& afterEvenEntry);

// The same with UTF-8 paths; `destFolder` may be relative to the current directory.
bool ExtractArchive(const std::string& archivePath, const std::string& destFolder,
                    const EntryTick& afterEvenEntry = {});

}  // namespace svt
