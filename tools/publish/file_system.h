// The few file-system operations the publishing tool needs: over the wide Win32 API in the
// Windows build, over POSIX in the native one. Paths are wide strings on both; the native build
// converts them to UTF-8 at the system calls.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/text.h"

namespace svt::publish {

#ifdef _WIN32
inline constexpr wchar_t kSeparator = L'\\';
#else
inline constexpr wchar_t kSeparator = L'/';
#endif

inline std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
    return folder + kSeparator + name;
}

// The path of a file named relative to `folder` the way the tree's lists name it ("\\" between
// folders).
inline std::wstring PathBelow(const std::wstring& folder, const std::string& relativeName) {
    std::wstring name = Widen(relativeName);
    for (wchar_t& c : name) {
        if (c == L'\\') c = kSeparator;
    }
    return JoinPath(folder, name);
}

// The absolute form of a path, without a trailing separator (a root keeps its own).
std::wstring FullPath(const std::wstring& path);

// True when `inner` is `outer` or lies below it (on Windows names compare without regard to
// case, as the file system does).
bool IsSameOrInside(const std::wstring& inner, const std::wstring& outer);

bool IsFolder(const std::wstring& path);
bool IsFile(const std::wstring& path);

struct FolderEntry {
    std::wstring name;
    bool folder = false;
    std::uint64_t size = 0;
};

// The entries of a folder, without "." and "..", in no particular order.
bool ListFolder(const std::wstring& folder, std::vector<FolderEntry>* entries);

// Creates the folder and every missing parent.
bool CreateFolders(const std::wstring& path);

// Removes a file or a folder with everything below it; true when nothing is left.
bool RemoveTree(const std::wstring& path);

// Renames a file or folder; the target must not exist.
bool MovePath(const std::wstring& from, const std::wstring& to);

bool WriteWholeFile(const std::wstring& path, std::string_view bytes);

// Copies a file, creating the target's folders.
bool CopyFileTo(const std::wstring& source, const std::wstring& target);

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<FILE, FileCloser>;

OwnedFile OpenForReading(const std::wstring& path);

// The file's modification time as a ZIP entry keeps it: MS-DOS date and time, local time.
bool ModifiedDosDate(const std::wstring& path, unsigned long* dosDate);

// The message of the calling thread's last system error, UTF-8.
std::string LastErrorText();

}  // namespace svt::publish
