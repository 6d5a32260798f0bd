/*
 * Builds and queries the sorted file list of a client build. ScanBuildFolder walks the folder
 * through ScanInto, naming each file by its backslash-joined path relative to the root and keying
 * it with FoldName. It then sorts by key and rejects any two equal keys. FindFile binary-searches
 * by folded name, relying on that order and on the keys being unique.
 */
#include "tools/publish/client_build.h"

#include <algorithm>

#include "framework/text.h"
#include "tools/publish/file_system.h"

namespace svt::publish {

namespace {

// Orders by folded key only, so the sort, the duplicate check and FindFile's lower_bound all
// agree.
bool KeyLess(const ClientFile& a, const ClientFile& b) { return a.key < b.key; }

// Explorer's thumbnail caches are no part of a client, and the patcher deletes them after every
// extraction: listed, they would be repaired again on every run.
bool IsThumbnailCache(const std::wstring& name) {
    constexpr std::wstring_view kName = L"thumbs.db";
    return name.size() == kName.size() &&
           std::equal(name.begin(), name.end(), kName.begin(), [](wchar_t a, wchar_t b) {
               // Only ASCII capitals are lowered and kName is already lower case, so "Thumbs.DB"
               // matches while a name with any non-ASCII character never does.
               return (a >= L'A' && a <= L'Z' ? a - L'A' + L'a' : a) == b;
           });
}

bool ScanInto(const std::wstring& root, const std::wstring& relative,
              std::vector<ClientFile>* files, std::string* error) {
    // An empty relative names the root itself; deeper folders go through PathBelow, which turns
    // the backslash-joined name into a platform path.
    const std::wstring folder = relative.empty() ? root : PathBelow(root, Narrow(relative));
    std::vector<FolderEntry> entries;
    if (!ListFolder(folder, &entries)) {
        *error = "cannot read the folder " + Narrow(folder);
        return false;
    }
    for (const FolderEntry& entry : entries) {
        // Names keep the lists' separator whatever the platform's is.
        const std::wstring child = relative.empty() ? entry.name : relative + L"\\" + entry.name;
        if (entry.folder) {
            // One unreadable subfolder fails the whole scan, with error already set by the inner
            // call.
            if (!ScanInto(root, child, files, error)) return false;
            continue;
        }
        if (IsThumbnailCache(entry.name)) continue;
        ClientFile file;
        file.name = Narrow(child);
        file.key = FoldName(file.name);
        file.size = entry.size;
        files->push_back(std::move(file));
    }
    return true;
}

}  // namespace

bool ScanBuildFolder(const std::wstring& folder, std::vector<ClientFile>* files,
                     std::string* error) {
    files->clear();
    if (!ScanInto(folder, L"", files, error)) return false;
    // Sorting puts case twins next to each other, so one adjacent_find pass finds them: "a.dat"
    // and "A.DAT" fold to the same key.
    std::sort(files->begin(), files->end(), KeyLess);
    const auto twin =
        std::adjacent_find(files->begin(), files->end(),
                           [](const ClientFile& a, const ClientFile& b) { return a.key == b.key; });
    if (twin != files->end()) {
        *error = "the names '" + twin->name + "' and '" + (twin + 1)->name + "' in " +
                 Narrow(folder) + " differ only in case; a client cannot hold both";
        return false;
    }
    return true;
}

std::wstring PathOf(const ClientBuild& build, const ClientFile& file) {
    return PathBelow(build.folder, file.name);
}

const ClientFile* FindFile(const ClientBuild& build, const std::string& name) {
    ClientFile probe;
    probe.key = FoldName(name);
    // lower_bound needs build.files ordered by key, as ScanBuildFolder leaves them; the key check
    // turns the insertion point into either a match or null.
    const auto it = std::lower_bound(build.files.begin(), build.files.end(), probe, KeyLess);
    return it != build.files.end() && it->key == probe.key ? &*it : nullptr;
}

}  // namespace svt::publish
