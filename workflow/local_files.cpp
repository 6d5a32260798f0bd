/*
 * Small file system steps of the patch run, each a direct Win32 call on a UTF-8 path widened to
 * UTF-16.
 */
#include "workflow/local_files.h"

#include <windows.h>

#include "framework/current_directory.h"
#include "framework/text.h"
#include "framework/unique_handle.h"

namespace svt {

std::string CurrentDirectory() { return Narrow(CurrentDirectoryPath()); }

std::optional<std::uint64_t> FreeBytesOfFolder(const std::string& folder) {
    ULARGE_INTEGER available{};
    // Counts only what the caller may use on the volume, which can be less than the total free
    // space.
    const std::wstring path = Widen(folder.empty() ? CurrentDirectory() : folder);
    if (!GetDiskFreeSpaceExW(path.c_str(), &available, nullptr, nullptr)) return std::nullopt;
    return available.QuadPart;
}

void PrepareLocalPath(const std::string& localPath) {
    std::wstring path = Widen(localPath);
    // Each separator ends a folder to create, so "a\b\c.txt" creates "a" and then "a\b". A folder
    // that already exists just fails to be created, and a leading separator is skipped.
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] != L'/' && path[i] != L'\\') continue;
        if (i > 0) CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

bool MakeEmptyFile(const std::string& localPath) {
    const std::wstring path = Widen(localPath);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // Only a regular file whose high and low sizes are both zero counts as empty.
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
        !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && data.nFileSizeHigh == 0 &&
        data.nFileSizeLow == 0)
        return true;  // left untouched, times included
    PrepareLocalPath(localPath);
    // CREATE_ALWAYS truncates a file that has content.
    const FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(file);
}

bool FileExists(const std::string& path) {
    return GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace svt
