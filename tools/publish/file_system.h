// The few file-system operations the publishing tool needs, over the wide Win32 API.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace svt::publish {

// The absolute form of a path, without a trailing separator (a drive root keeps its own).
std::wstring FullPath(const std::wstring& path);

// True when `inner` is `outer` or lies below it (names compared without regard to case).
bool IsSameOrInside(const std::wstring& inner, const std::wstring& outer);

bool IsFolder(const std::wstring& path);
bool IsFile(const std::wstring& path);

// Creates the folder and every missing parent.
bool CreateFolders(const std::wstring& path);

// Removes a file or a folder with everything below it; true when nothing is left.
bool RemoveTree(const std::wstring& path);

bool WriteWholeFile(const std::wstring& path, std::string_view bytes);

// Copies a file, creating the target's folders.
bool CopyFileTo(const std::wstring& source, const std::wstring& target);

// The message of the calling thread's last Win32 error, UTF-8.
std::string LastErrorText();

}  // namespace svt::publish
