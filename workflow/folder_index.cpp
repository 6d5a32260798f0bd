/*
 * Answers whether names below the current directory exist. Each folder is listed once, on first
 * use, into a map keyed by upper-case name, and that map is kept current as empty files are made.
 * Find and MakeEmpty both split a relative path into folder and name, and FolderOf lists the
 * folder when it has not been listed yet. Under Wine, new files are made through the folder's
 * exact path, so the system does not search the folder to create them.
 */
#include "workflow/folder_index.h"

#include <windows.h>

#include <string_view>

#include "framework/current_directory.h"
#include "framework/text.h"
#include "framework/unique_handle.h"

namespace svt {

namespace {

// Keys are upper-cased so lookups ignore case; the empty check keeps a zero length from reaching
// the call.
std::wstring Upper(std::wstring text) {
    if (!text.empty()) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// Wine's path of a folder as its Unix name, which Wine takes exactly as written and never
// searches for; nothing on Windows, where creating a file in a large folder costs no search.
std::wstring ExactFolderPath(const std::wstring& folder) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    static const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    // Outside Wine the export is missing and the result is empty, which sends MakeEmpty to the
    // ordinary full path.
    if (!unixName) return {};
    char* name = unixName(folder.c_str());
    if (!name) return {};
    std::wstring exact = L"\\\\?\\unix" + Widen(name);
    // The Unix name comes back on the process heap and is freed there once it has been copied.
    HeapFree(GetProcessHeap(), 0, name);
    return exact;
}

// Splits at the last backslash, so "a\b\c.txt" gives "a\b" and "c.txt"; a bare name belongs to the
// root, the empty folder.
std::pair<std::wstring, std::wstring> SplitFolder(const std::wstring& path) {
    const size_t slash = path.rfind(L'\\');
    if (slash == std::wstring::npos) return {std::wstring(), path};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

FolderIndex::FolderIndex() : root_(CurrentDirectoryPath()) {}

std::wstring FolderIndex::FullPath(const std::wstring& relative) const {
    return relative.empty() ? root_ : root_ + L"\\" + relative;
}

void FolderIndex::List(Folder& folder, const std::wstring& relativeFolder) {
    // The folder is marked listed before the attempt, so one that cannot be listed is not tried
    // again and stays not existing.
    folder.listed = true;
    const std::wstring full = FullPath(relativeFolder);
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileExW((full + L"\\*").c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) return;
    folder.exists = true;
    do {
        if (data.cFileName == std::wstring_view(L".") || data.cFileName == std::wstring_view(L".."))
            continue;
        const bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // Only the low 32 bits of a size are kept, and folders record 0.
        folder.items.emplace(Upper(data.cFileName),
                             LocalItem{isFolder, isFolder ? 0u : data.nFileSizeLow});
    } while (FindNextFileW(find, &data));
    FindClose(find);
    folder.exactPath = ExactFolderPath(full);
}

FolderIndex::Folder& FolderIndex::FolderOf(const std::wstring& relativeFolder) {
    Folder& folder = folders_[Upper(relativeFolder)];
    if (!folder.listed) List(folder, relativeFolder);
    return folder;
}

std::optional<LocalItem> FolderIndex::Find(const RelativePath& path) {
    const auto [folderPath, name] = SplitFolder(path.wide());
    const Folder& folder = FolderOf(folderPath);
    const auto found = folder.items.find(Upper(name));
    if (found == folder.items.end()) return std::nullopt;
    return found->second;
}

bool FolderIndex::MakeEmpty(const RelativePath& path) {
    const auto [folderPath, name] = SplitFolder(path.wide());
    Folder& folder = FolderOf(folderPath);
    const std::wstring key = Upper(name);
    const auto found = folder.items.find(key);
    if (found != folder.items.end()) {
        if (found->second.folder) return false;
        // A file that is already empty is not rewritten.
        if (found->second.sizeLow == 0 || MakeEmptyFile(path.Utf8())) {
            found->second.sizeLow = 0;
            return true;
        }
        return false;
    }
    // The folder was missing when it was listed, so its folders are made now; only then can its
    // exact path be had.
    if (!folder.exists) {
        PrepareLocalPath(path.Utf8());
        folder.exactPath = ExactFolderPath(FullPath(folderPath));
        folder.exists = true;
    }
    const std::wstring target =
        folder.exactPath.empty() ? FullPath(path.wide()) : folder.exactPath + L"/" + name;
    // CREATE_NEW fails rather than overwrite a file that appeared after the listing.
    const FileHandle file(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    folder.items.emplace(key, LocalItem{false, 0});
    return true;
}

}  // namespace svt
