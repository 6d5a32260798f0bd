// Where an archive entry may be written: below one folder and never outside it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace svt {

// The longest path an entry may be written to: Windows programs (the game included) cannot open
// a path of MAX_PATH (260) characters or more.
inline constexpr std::size_t kMaxEntryPathLength = 259;

// The absolute form of a folder path without a trailing separator ("C:\game\" -> "C:\game",
// "C:\" -> "C:"), so that root + "\" + name is always well formed.
std::wstring FullFolderPath(const std::wstring& folder);

// Whether `path` (absolute) names something strictly below `root` (from FullFolderPath).
// Windows compares names without regard to case, and so does this.
bool IsInsideFolder(const std::wstring& root, const std::wstring& path);

// The absolute path of the file that an entry name (UTF-8, as stored in the archive, with '/' or
// '\' between folders) stands for below `root`. Nothing when the name is empty, absolute (leading
// separator, drive letter), has a ':' (drive or alternate stream), a ".." component or one of
// dots and blanks only, a character Windows forbids in names, a device name as a file or folder
// (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9, LPT0-9 and COM/LPT with a superscript 1-3, in any
// case, with or without an extension, blanks before the extension ignored), ends in a separator
// or a "." component (a folder, not a file), would be longer than kMaxEntryPathLength or leave
// its folder no room for a stage file, or lands outside `root` after Windows has normalised it.
std::optional<std::wstring> ResolveEntryPath(const std::wstring& root, std::string_view entryName);

// Folders already known to exist, so that many files in one folder cost one look.
using KnownFolders = std::unordered_set<std::wstring>;

// Creates the folders between `root` and the file `path` (which lies below `root`) that do not
// exist yet. False when one cannot be made or a file stands in its place.
bool CreateFoldersFor(const std::wstring& root, const std::wstring& path, KnownFolders& known);

}  // namespace svt
