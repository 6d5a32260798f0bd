// How much room an archive's files take once unpacked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace svt {

// The sum of the uncompressed sizes of the archive's file entries as its central directory states
// them (what extracting it writes at most); nothing when the archive does not open. The
// compressed size tells nothing: a 3 MB archive may hold 2 GB.
std::optional<std::uint64_t> UnpackedArchiveSize(const std::wstring& archivePath);

// The same with a UTF-8 path, relative ones taken from the current directory.
std::optional<std::uint64_t> UnpackedArchiveSize(const std::string& archivePath);

}  // namespace svt
