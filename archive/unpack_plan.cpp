/*
 * Builds one PlannedEntry per archive entry in archive order, classed as unreadable, folder,
 * refused or file with an absolute target below root. Each file entry is then linked through
 * `after` to the last earlier file entry whose target compares equal ignoring case. The links form
 * a chain per target, so parallel writers can order writes to one file while other files go
 * freely.
 */
#include "archive/unpack_plan.h"

#include <windows.h>

#include <unordered_map>

#include "framework/relative_path.h"

namespace svt {

namespace {

// File names compare as their upper-case forms, the way the file system compares them.
std::wstring NameKey(const std::wstring& path) {
    std::wstring key(path.size(), L'\0');
    const int n = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, path.c_str(),
                                static_cast<int>(path.size()), key.data(),
                                static_cast<int>(key.size()), nullptr, nullptr, 0);
    // When the mapping fails the path itself is the key, so names differing only in case are then
    // not linked.
    if (n <= 0) return path;
    key.resize(static_cast<std::size_t>(n));
    return key;
}

PlannedEntry PlanEntry(ZipReader& reader, std::size_t index, const std::wstring& root) {
    PlannedEntry planned;
    const std::optional<ZipEntry> entry = reader.Stat(index);
    if (!entry) return planned;
    planned.name = entry->name;
    if (entry->IsDirectory()) {
        planned.kind = PlannedEntry::Kind::kDirectory;
        return planned;
    }
    planned.size = entry->size;
    // No target means the entry is refused; its size is still kept for the count.
    std::optional<std::wstring> target = ResolveBelow(root, entry->name);
    if (!target) {
        planned.kind = PlannedEntry::Kind::kRefused;
        return planned;
    }
    planned.kind = PlannedEntry::Kind::kFile;
    planned.target = std::move(*target);
    return planned;
}

}  // namespace

std::vector<PlannedEntry> PlanEntries(ZipReader& reader, const std::wstring& root) {
    std::vector<PlannedEntry> plan;
    plan.reserve(reader.EntryCount());
    std::unordered_map<std::wstring, std::size_t> lastByName;
    for (std::size_t i = 0; i < reader.EntryCount(); ++i) {
        PlannedEntry planned = PlanEntry(reader, i, root);
        if (planned.kind == PlannedEntry::Kind::kFile) {
            // Example: entries 2, 7 and 9 name "Data\a.txt", "DATA\A.TXT" and "data\A.txt": entry
            // 7 gets after = 2, entry 9 gets after = 7, and the map then holds 9.
            auto [at, added] = lastByName.try_emplace(NameKey(planned.target), i);
            if (!added) planned.after = std::exchange(at->second, i);
        }
        plan.push_back(std::move(planned));
    }
    return plan;
}

}  // namespace svt
