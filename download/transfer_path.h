// Where an asynchronous transfer writes: its local path resolved against a base folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace svt {

struct TransferPath {
    std::vector<std::wstring> folders;  // full paths of the folders on the way, outermost first
    std::wstring file;                  // full path of the file
};

// The local path is relative to the base folder (the current directory when the transfer
// started). Names are separated by "/" or "\"; empty and "." names are skipped, so a leading
// separator still means "below the base folder" (the file check's names start with one).
// Refused (no value): an empty path, a path ending in a separator, a drive or device prefix
// (any ":" or a leading pair of separators), a ".." name, a name longer than 255 characters or a
// file path longer than 259.
std::optional<TransferPath> ResolveTransferPath(const std::wstring& baseFolder,
                                                const std::string& localPath);

}  // namespace svt
