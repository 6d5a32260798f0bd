/*
 * Puts folder paths into absolute form, then checks and creates paths below them. CreateFoldersFor
 * uses IsInsideFolder against a FullFolderPath root and records each made folder in the caller's
 * KnownFolders set.
 */
#include "framework/folder_path.h"

#include <windows.h>

namespace svt {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

std::wstring AbsolutePath(const std::wstring& path) {
    // The first call gives the size including the terminator and the second the length without it,
    // so n >= needed means the result changed between calls.
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return {};
    std::wstring out(needed, L'\0');
    const DWORD n = GetFullPathNameW(path.c_str(), needed, out.data(), nullptr);
    if (n == 0 || n >= needed) return {};
    out.resize(n);
    return out;
}

std::wstring FullFolderPath(const std::wstring& folder) {
    std::wstring full = AbsolutePath(folder);
    while (!full.empty() && IsSeparator(full.back())) full.pop_back();
    return full;
}

bool IsInsideFolder(const std::wstring& root, const std::wstring& path) {
    // Example: root "C:\game" (7 characters) and "C:\game\a" (9) pass, since 9 > 8 and path[7] is
    // '\'; "C:\gamex\a" fails there.
    if (root.empty() || path.size() <= root.size() + 1 || path[root.size()] != L'\\') {
        return false;
    }
    return CompareStringOrdinal(path.c_str(), static_cast<int>(root.size()), root.c_str(),
                                static_cast<int>(root.size()), TRUE) == CSTR_EQUAL;
}

bool CreateFoldersFor(const std::wstring& root, const std::wstring& path, KnownFolders& known) {
    if (!IsInsideFolder(root, path)) return false;
    const size_t last = path.rfind(L'\\');
    // A file directly in root, or in a folder already known, needs nothing made.
    if (last <= root.size() || known.count(path.substr(0, last))) return true;
    for (size_t at = path.find(L'\\', root.size() + 1); at != std::wstring::npos;
         at = path.find(L'\\', at + 1)) {
        std::wstring folder = path.substr(0, at);
        if (known.count(folder)) continue;
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return false;
        }
        if (attributes == INVALID_FILE_ATTRIBUTES && !CreateDirectoryW(folder.c_str(), nullptr) &&
            GetLastError() != ERROR_ALREADY_EXISTS) {
            return false;
        }
        known.insert(std::move(folder));
    }
    return true;
}

}  // namespace svt
