/*
 * Implements the path helpers over the wide Win32 API. FullPath gives the absolute form that
 * IsSameOrInside compares. CreateFolders builds missing parents by recursing on ParentOf, and
 * WriteWholeFile and CopyFileTo call it before writing. RemoveTree deletes depth first with its
 * own directory search, and LastErrorText turns GetLastError into UTF-8.
 */
#include "tools/publish/file_system.h"

#include <windows.h>

#include "framework/text.h"
#include "framework/unique_handle.h"

namespace svt::publish {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring ParentOf(const std::wstring& path) {
    // Either separator counts; a bare name has no parent and yields empty, which CreateFolders
    // treats as nothing to create.
    const size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

}  // namespace

std::wstring FullPath(const std::wstring& path) {
    // Called with no buffer, it returns the size needed including the terminator; the second call
    // returns the length written without it, hence the resize.
    const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring full(n, L'\0');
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
    // After the matched prefix there must be a separator, or outer must end in one (a root such as
    // C:\), so C:\out2 doesn't count as inside C:\out.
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

bool CreateFolders(const std::wstring& path) {
    // An existing folder or an empty path ends the recursion with success.
    if (path.empty() || IsFolder(path)) return true;
    const std::wstring parent = ParentOf(path);
    if (!parent.empty() && parent != path && !CreateFolders(parent)) return false;
    // ERROR_ALREADY_EXISTS counts as success, so a folder that appeared after the IsFolder check
    // still passes.
    return CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool RemoveTree(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    // Clearing the attributes first lets a read-only file or folder be deleted.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return DeleteFileW(path.c_str()) != 0;
    WIN32_FIND_DATAW data;
    FindHandle find(FindFirstFileW((path + L"\\*").c_str(), &data));
    if (find) {
        do {
            const std::wstring name = data.cFileName;
            // Results for children are not checked; RemoveDirectoryW fails on a folder that still
            // holds anything, so the final result still tells whether the tree is gone.
            if (name != L"." && name != L"..") RemoveTree(path + L"\\" + name);
        } while (FindNextFileW(find.get(), &data));
    }
    // The search handle is closed before the folder itself is removed, so the open search no
    // longer holds it.
    find.reset();
    return RemoveDirectoryW(path.c_str()) != 0;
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
    return CreateFolders(ParentOf(target)) && CopyFileW(source.c_str(), target.c_str(), FALSE);
}

std::string LastErrorText() {
    const DWORD code = GetLastError();
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // When the system has no message, the text is the number, e.g. "error 5".
    std::wstring text = n ? std::wstring(buffer, n) : L"error " + std::to_wstring(code);
    LocalFree(buffer);
    // Trailing CR, LF and periods are cut so the message can sit inside a longer sentence.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.'))
        text.pop_back();
    return Narrow(text);
}

}  // namespace svt::publish
