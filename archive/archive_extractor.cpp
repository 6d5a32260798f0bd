#include "archive/archive_extractor.h"

#include <windows.h>

#include "archive/zip_reader.h"
#include "framework/folder_path.h"
#include "framework/relative_path.h"
#include "framework/text.h"

namespace svt {

namespace {

// What became of one entry, and how many uncompressed bytes it stood for.
struct EntryResult {
    EntryWrite write = EntryWrite::kFailed;
    std::uint64_t size = 0;
};

EntryResult ExtractEntry(ZipReader& reader, std::size_t index, const std::wstring& root,
                         KnownFolders& folders) {
    const std::optional<ZipEntry> entry = reader.Stat(index);
    if (!entry) return {};
    if (entry->IsDirectory()) return {EntryWrite::kWritten, 0};
    const std::optional<std::wstring> target = ResolveBelow(root, entry->name);
    if (!target) return {EntryWrite::kFailed, entry->size};
    if (!CreateFoldersFor(root, *target, folders)) {
        return {IsOutOfSpaceError(GetLastError()) ? EntryWrite::kOutOfSpace : EntryWrite::kFailed,
                entry->size};
    }
    return {reader.ExtractToFile(index, *target), entry->size};
}

}  // namespace

ArchiveResult UnpackArchive(const std::wstring& archivePath, const std::wstring& root,
                            const EntryTick& afterEvenEntry, const ProgressTick& progress,
                            const StopFlag* stop) {
    if (root.empty()) return ArchiveResult::kIncomplete;
    ZipReader reader;
    bool complete = reader.Open(archivePath);
    ExtractProgress done;
    done.entryCount = reader.EntryCount();
    done.byteCount = reader.UnpackedSize();
    KnownFolders folders;
    for (std::size_t i = 0; i < done.entryCount; ++i) {
        if (stop && stop->load()) return ArchiveResult::kStopped;
        const EntryResult entry = ExtractEntry(reader, i, root, folders);
        if (entry.write == EntryWrite::kOutOfSpace) return ArchiveResult::kOutOfSpace;
        if (entry.write != EntryWrite::kWritten) complete = false;
        done.entriesDone = i + 1;
        done.bytesDone += entry.size;
        const bool even = i % 2 == 0;
        if (even && afterEvenEntry) afterEvenEntry();
        if ((even || i + 1 == done.entryCount) && progress) progress(done);
    }
    return complete ? ArchiveResult::kComplete : ArchiveResult::kIncomplete;
}

bool ExtractArchiveBelow(const std::wstring& archivePath, const std::wstring& root,
                         const EntryTick& afterEvenEntry) {
    return UnpackArchive(archivePath, root, afterEvenEntry) == ArchiveResult::kComplete;
}

bool ExtractArchive(const std::string& archivePath, const std::string& destFolder,
                    const EntryTick& afterEvenEntry) {
    return ExtractArchiveBelow(Widen(archivePath), FullFolderPath(Widen(destFolder)),
                               afterEvenEntry);
}

}  // namespace svt
