#include "tools/publish/client_build.h"

#include <algorithm>

#include "framework/text.h"
#include "framework/unique_handle.h"

namespace svt::publish {

namespace {

bool KeyLess(const ClientFile& a, const ClientFile& b) { return a.key < b.key; }

// Explorer's thumbnail caches are no part of a client, and the patcher deletes them after every
// extraction: listed, they would be repaired again on every run.
bool IsThumbnailCache(const std::wstring& name) {
    return CompareStringOrdinal(name.c_str(), -1, L"Thumbs.db", -1, TRUE) == CSTR_EQUAL;
}

bool ScanInto(const std::wstring& root, const std::wstring& relative,
              std::vector<ClientFile>* files, std::string* error) {
    const std::wstring folder = relative.empty() ? root : root + L"\\" + relative;
    WIN32_FIND_DATAW data;
    FindHandle find(FindFirstFileW((folder + L"\\*").c_str(), &data));
    if (!find) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND) return true;
        *error = "cannot read the folder " + Narrow(folder);
        return false;
    }
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring child = relative.empty() ? name : relative + L"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!ScanInto(root, child, files, error)) return false;
            continue;
        }
        if (IsThumbnailCache(name)) continue;
        ClientFile file;
        file.name = Narrow(child);
        file.key = FoldName(file.name);
        file.size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
        file.lastWrite = data.ftLastWriteTime;
        files->push_back(std::move(file));
    } while (FindNextFileW(find.get(), &data));
    return true;
}

}  // namespace

std::wstring FoldName(const std::string& name) {
    std::wstring wide = Widen(name);
    if (wide.empty()) return wide;
    const int n = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.c_str(),
                                static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr, 0);
    std::wstring folded(static_cast<size_t>(n), L'\0');
    LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.c_str(),
                  static_cast<int>(wide.size()), folded.data(), n, nullptr, nullptr, 0);
    return folded;
}

bool ScanBuildFolder(const std::wstring& folder, std::vector<ClientFile>* files,
                     std::string* error) {
    files->clear();
    if (!ScanInto(folder, L"", files, error)) return false;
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
    return build.folder + L"\\" + Widen(file.name);
}

const ClientFile* FindFile(const ClientBuild& build, const std::string& name) {
    ClientFile probe;
    probe.key = FoldName(name);
    const auto it = std::lower_bound(build.files.begin(), build.files.end(), probe, KeyLess);
    return it != build.files.end() && it->key == probe.key ? &*it : nullptr;
}

}  // namespace svt::publish
