// The file check list "PackageInfo.txt": a header "text,checkversion" and one line
// "\folder\file,size,extra" per client file. Names are Korean 8-bit text (CP949).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace svt {

struct PackageEntry {
    std::string name;  // as listed, UTF-8, e.g. "\DATA\items.txt"
    std::uint32_t size = 0;
};

struct PackageList {
    std::optional<std::uint32_t> checkVersion;  // none when the header has no comma
    std::vector<PackageEntry> entries;
};

// Parses the list's bytes. Lines with fewer commas than their format needs are skipped, and so
// are names that could reach outside the game folder (see IsSafeListedName).
PackageList ParsePackageList(std::string_view content);

// A listed name is relative to the game folder: one leading backslash, then folder names.
// A drive, a second leading separator (a network path), a stream colon or a ".." component
// would make the check read, and the repair write, outside the game folder.
bool IsSafeListedName(std::string_view name);

// The path of a listed name relative to the game folder, without its leading separator.
std::string RelativePathOfListedName(std::string_view name);

}  // namespace svt
