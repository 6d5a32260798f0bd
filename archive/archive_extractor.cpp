#include "archive/archive_extractor.h"

#include "archive/entry_path.h"
#include "archive/zip_reader.h"
#include "framework/text.h"

namespace svt {

namespace {

// True when the entry is a directory (nothing to write) or was written in full.
bool ExtractEntry(ZipReader& reader, std::size_t index, const std::wstring& root,
                  KnownFolders& folders) {
    const std::optional<ZipEntry> entry = reader.Stat(index);
    if (!entry) return false;
    if (entry->IsDirectory()) return true;
    const std::optional<std::wstring> target = ResolveEntryPath(root, entry->name);
    if (!target || !CreateFoldersFor(root, *target, folders)) return false;
    return reader.ExtractToFile(index, *target);
}

}  // namespace

bool ExtractArchiveBelow(const std::wstring& archivePath, const std::wstring& root,
                         const EntryTick& afterEvenEntry) {
    if (root.empty()) return false;
    ZipReader reader;
    bool complete = reader.Open(archivePath);
    const std::size_t count = reader.EntryCount();
    KnownFolders folders;
    for (std::size_t i = 0; i < count; ++i) {
        if (!ExtractEntry(reader, i, root, folders)) complete = false;
        if (i % 2 == 0 && afterEvenEntry) afterEvenEntry();
    }
    return complete;
}

bool ExtractArchive(const std::string& archivePath, const std::string& destFolder,
                    const EntryTick& afterEvenEntry) {
    return ExtractArchiveBelow(Widen(archivePath), FullFolderPath(Widen(destFolder)),
                               afterEvenEntry);
}

}  // namespace svt
