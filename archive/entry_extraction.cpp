#include "archive/entry_extraction.h"

#include <windows.h>

namespace svt {

bool SharedFolders::CreateFor(const std::wstring& root, const std::wstring& path) {
    bool made = false;
    DWORD error = 0;
    {
        const std::lock_guard<SlimMutex> lock(mutex_);
        made = CreateFoldersFor(root, path, known_);
        error = GetLastError();
    }
    SetLastError(error);  // a full volume is told by it, and unlocking may change it
    return made;
}

EntryResult ExtractPlannedEntry(ZipReader& reader, std::size_t index, const PlannedEntry& planned,
                                const std::wstring& root, SharedFolders& folders,
                                const GiveUp& giveUp) {
    switch (planned.kind) {
        case PlannedEntry::Kind::kUnreadable:
            return {};
        case PlannedEntry::Kind::kDirectory:
            return {EntryWrite::kWritten, 0};
        case PlannedEntry::Kind::kRefused:
            return {EntryWrite::kFailed, planned.size};
        case PlannedEntry::Kind::kFile:
            break;
    }
    if (!folders.CreateFor(root, planned.target)) {
        return {IsOutOfSpaceError(GetLastError()) ? EntryWrite::kOutOfSpace : EntryWrite::kFailed,
                planned.size};
    }
    return {reader.ExtractToFile(index, planned.target, giveUp, root), planned.size};
}

}  // namespace svt
