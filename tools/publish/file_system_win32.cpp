/*
 * Win32 implementations of the file_system.h helpers for the Windows build, passing wide paths
 * straight to the W functions. FullPath normalises paths for IsSameOrInside. ListFolder serves
 * both the client build scan and RemoveTree's depth-first delete. CreateFolders recurses up
 * through ParentOf and runs before every write or copy, and LastErrorText reports the thread's
 * last failure.
 */
#include <windows.h>

#include "framework/text.h"
#include "framework/unique_handle.h"
#include "tools/publish/file_system.h"

namespace svt::publish {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring ParentOf(const std::wstring& path) {
    const size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

// Used when a modification time cannot be converted; year field 0 is 1980, with month 1, day 1 and
// time 0.
constexpr unsigned long kEarliestDosDate = (1 << 5 | 1) << 16;  // 1980-01-01 00:00

}  // namespace

std::wstring FullPath(const std::wstring& path) {
    const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring full(n, L'\0');
    // The first call returned the size including the terminator; this one returns the length
    // without it, hence the resize.
    const DWORD written = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
    full.resize(written);
    while (full.size() > 3 && IsSeparator(full.back())) full.pop_back();
    return full;
}

bool IsSameOrInside(const std::wstring& inner, const std::wstring& outer) {
    const std::wstring a = FullPath(inner);
    const std::wstring b = FullPath(outer);
    if (a.size() < b.size()) return false;
    if (CompareStringOrdinal(a.c_str(), static_cast<int>(b.size()), b.c_str(),
                             static_cast<int>(b.size()), TRUE) != CSTR_EQUAL) {
        return false;
    }
    // The separator test keeps D:\build2 from counting as inside D:\build; an outer that ends in a
    // separator, a root, already supplies the boundary.
    return a.size() == b.size() || IsSeparator(a[b.size()]) || IsSeparator(b.back());
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ListFolder(const std::wstring& folder, std::vector<FolderEntry>* entries) {
    entries->clear();
    WIN32_FIND_DATAW data;
    FindHandle find(FindFirstFileW((folder + L"\\*").c_str(), &data));
    // A search that fails with ERROR_FILE_NOT_FOUND is taken as an empty listing; any other
    // failure returns false.
    if (!find) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        FolderEntry entry;
        entry.name = name;
        entry.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // The size arrives in two 32-bit halves; high 1 and low 0 make 4294967296 bytes.
        entry.size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
        entries->push_back(std::move(entry));
    } while (FindNextFileW(find.get(), &data));
    return true;
}

bool CreateFolders(const std::wstring& path) {
    if (path.empty() || IsFolder(path)) return true;
    const std::wstring parent = ParentOf(path);
    if (!parent.empty() && parent != path && !CreateFolders(parent)) return false;
    return CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool RemoveTree(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    // Clearing the attributes lets a read-only entry be deleted.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return DeleteFileW(path.c_str()) != 0;
    std::vector<FolderEntry> entries;
    ListFolder(path, &entries);
    // Results for the listing and the children are not checked; RemoveDirectoryW fails on a folder
    // that still has entries, so the returned value still says whether everything is gone.
    for (const FolderEntry& entry : entries) RemoveTree(path + L"\\" + entry.name);
    return RemoveDirectoryW(path.c_str()) != 0;
}

bool MovePath(const std::wstring& from, const std::wstring& to) {
    // With flags 0, an existing target is not replaced and a file is not copied across volumes.
    return MoveFileExW(from.c_str(), to.c_str(), 0) != 0;
}

bool WriteWholeFile(const std::wstring& path, std::string_view bytes) {
    if (!CreateFolders(ParentOf(path))) return false;
    FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    // A short write counts as failure.
    return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr) &&
           written == bytes.size();
}

bool CopyFileTo(const std::wstring& source, const std::wstring& target) {
    // FALSE lets CopyFileW overwrite an existing target.
    return CreateFolders(ParentOf(target)) && CopyFileW(source.c_str(), target.c_str(), FALSE);
}

OwnedFile OpenForReading(const std::wstring& path) {
    // _wfopen takes the wide path as it is, with no UTF-8 conversion.
    return OwnedFile(_wfopen(path.c_str(), L"rb"));
}

bool ModifiedDosDate(const std::wstring& path, unsigned long* dosDate) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
    FILETIME local;
    WORD date = 0, time = 0;
    // The stored time is UTC, so it is moved to local time first, as ZIP entries keep it;
    // FileTimeToDosDateTime fails for years a DOS date cannot hold.
    if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) ||
        !FileTimeToDosDateTime(&local, &date, &time)) {
        *dosDate = kEarliestDosDate;
        return true;
    }
    *dosDate = (static_cast<unsigned long>(date) << 16) | time;
    return true;
}

std::string LastErrorText() {
    const DWORD code = GetLastError();
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // When the system has no message, the text is the number, e.g. "error 2".
    std::wstring text = n ? std::wstring(buffer, n) : L"error " + std::to_wstring(code);
    LocalFree(buffer);
    // Trailing CR, LF and periods are cut so the text fits inside a longer sentence.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.'))
        text.pop_back();
    return Narrow(text);
}

}  // namespace svt::publish
