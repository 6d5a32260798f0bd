// Absolute folders and the paths below them.
#pragma once

#include <string>
#include <unordered_set>

namespace svt {

// What Windows makes of `path` against the current directory (GetFullPathName); empty when it
// cannot say.
std::wstring AbsolutePath(const std::wstring& path);

// The absolute form of a folder path without a trailing separator ("C:\game\" -> "C:\game",
// "C:\" -> "C:"), so that root + "\" + name is always well formed.
std::wstring FullFolderPath(const std::wstring& folder);

// Whether `path` (absolute) names something strictly below `root` (from FullFolderPath).
// Windows compares names without regard to case, and so does this.
bool IsInsideFolder(const std::wstring& root, const std::wstring& path);

// Folders already known to exist, so that many files in one folder cost one look.
using KnownFolders = std::unordered_set<std::wstring>;

// Creates the folders between `root` and the file `path` (which lies below `root`) that do not
// exist yet. False when one cannot be made or a file stands in its place.
bool CreateFoldersFor(const std::wstring& root, const std::wstring& path, KnownFolders& known);

}  // namespace svt
