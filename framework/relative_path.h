// A path below some folder, made from a name that came from outside: an archive entry, a line of
// the server's file list, the local path of a transfer. Every such name passes the same rules,
// so that nothing the server sends is written outside the game folder or into a device.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace svt {

// The longest path a file may be given: Windows programs (the game included) cannot open a path
// of MAX_PATH (260) characters or more.
inline constexpr std::size_t kMaxPathLength = 259;
// The longest single name a file system of Windows takes.
inline constexpr std::size_t kMaxNameLength = 255;

class RelativePath {
  public:
    // The path a name (UTF-8, '/' or '\' between folders) stands for. Nothing when the name is
    // empty, absolute (leading separator, drive letter), has a ':' (drive or alternate stream),
    // a ".." component or one of dots and blanks only, a character Windows forbids in names, a
    // device name as a file or folder (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9, LPT0-9 and
    // COM/LPT with a superscript 1-3, in any case, with or without an extension, blanks before
    // the extension ignored), a name longer than kMaxNameLength, ends in a separator or a "."
    // component (a folder, not a file), or could not fit kMaxPathLength below any folder.
    // "." and empty components are dropped: "./a//b" is "a\b".
    static std::optional<RelativePath> Parse(std::string_view name);
    // The same for a name given from the folder's own root, as the file list and the transfers
    // name files ("\DATA\a.bin"): one leading separator is dropped first, a second still means
    // a network path and is refused.
    static std::optional<RelativePath> ParseRooted(std::string_view name);

    // The backslash form, "DATA\map\a.bin".
    const std::wstring& wide() const { return path_; }
    std::string Utf8() const;

    // The absolute path below `root` (as FullFolderPath gives it). Nothing when it would be
    // longer than kMaxPathLength, would leave its folder no room for a stage file, or lands
    // outside `root` once Windows has normalised it.
    std::optional<std::wstring> Below(const std::wstring& root) const;

  private:
    explicit RelativePath(std::wstring path) : path_(std::move(path)) {}

    std::wstring path_;
};

// Parse and Below in one: the absolute path that `name` stands for below `root`, if any.
std::optional<std::wstring> ResolveBelow(const std::wstring& root, std::string_view name);

}  // namespace svt
