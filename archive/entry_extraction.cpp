/*
 * Turns one planned entry into a written file or a reason it was left out, and records that reason
 * in a report. Folder creation goes through one lock shared by all the threads of an archive.
 */
#include "archive/entry_extraction.h"

#include <windows.h>

#include <string_view>

namespace svt {

bool SharedFolders::CreateFor(const std::wstring& root, const std::wstring& path) {
    bool made = false;
    DWORD error = 0;
    {
        const std::lock_guard<SlimMutex> lock(mutex_);
        made = CreateFoldersFor(root, path, known_);
        // The error is read inside the lock, right after the call that set it.
        error = GetLastError();
    }
    SetLastError(error);  // a full volume is told by it, and unlocking may change it
    return made;
}

EntryResult ExtractPlannedEntry(ZipReader& reader, std::size_t index, const PlannedEntry& planned,
                                const std::wstring& root, SharedFolders& folders,
                                const GiveUp& giveUp) {
    // Each entry starts as a failure carrying its planned size, so unreadable and refused entries
    // still count their bytes.
    EntryResult result{EntryWrite::kFailed, planned.size, &planned};
    switch (planned.kind) {
        case PlannedEntry::Kind::kUnreadable:
            result.why.cause = "its record cannot be read";
            return result;
        case PlannedEntry::Kind::kDirectory:
            // A directory entry counts as written with no bytes; folders are made only as file
            // entries need them.
            return {EntryWrite::kWritten, 0, &planned};
        case PlannedEntry::Kind::kRefused:
            result.why.cause = "its name leads outside the game folder or names no file";
            return result;
        case PlannedEntry::Kind::kFile:
            break;
    }
    if (!folders.CreateFor(root, planned.target)) {
        const DWORD error = GetLastError();
        // A full volume is told apart here, since it ends the whole archive.
        result.write = IsOutOfSpaceError(error) ? EntryWrite::kOutOfSpace : EntryWrite::kFailed;
        result.why = {"its folder cannot be made", error};
        return result;
    }
    result.write = reader.ExtractToFile(index, planned.target, giveUp, root, &result.why);
    return result;
}

void NoteEntry(UnpackReport& report, const EntryResult& result) {
    if (result.write == EntryWrite::kWritten || !result.entry) return;
    const char* cause = result.why.cause ? result.why.cause : "it cannot be written";
    if (std::string_view(cause) == kCauseStopped) return;
    if (result.write == EntryWrite::kHeld) {
        report.heldFile = result.entry->target;
        report.heldError = result.why.error;
    }
    // Only the first 20 faults keep their details while faultCount counts every one: 25 failures
    // keep 20 and count 25.
    if (report.faults.size() < UnpackReport::kKeptFaults)
        report.faults.push_back({result.entry->name, cause, result.why.error});
    ++report.faultCount;
}

}  // namespace svt
