// File system helpers of the patch run; relative paths refer to the current directory, which is
// the game folder while the run lasts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace svt {

// The process's current directory, UTF-8, without a trailing separator.
std::string CurrentDirectory();

// Bytes available to the user on the volume of `folder` (the current one when empty).
std::optional<std::uint64_t> FreeBytesOfFolder(const std::string& folder);

// What stands at a path below the current directory: whether it is a folder, and the low 32
// bits of its size.
struct LocalItem {
    bool folder = false;
    std::uint32_t sizeLow = 0;
};

// Makes a download's local path writable: creates the folders of a path with "/" or "\"
// separators below the current directory, and clears a read-only attribute on the file.
void PrepareLocalPath(const std::string& localPath);

// Makes the file at a path below the current directory exist and be empty; an empty file is
// left as it is. False when it cannot be written.
bool MakeEmptyFile(const std::string& localPath);

bool FileExists(const std::string& path);

}  // namespace svt
