// The file check list "PackageInfo.txt": a header "text,checkversion" and one line
// "\folder\file,size,extra" per client file. Names are Korean 8-bit text (CP949).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/relative_path.h"

namespace svt {

struct PackageEntry {
    std::string name;   // as listed, UTF-8, e.g. "\DATA\items.txt"
    RelativePath path;  // below the game folder, "DATA\items.txt"
    std::uint32_t size = 0;
};

struct PackageList {
    std::optional<std::uint32_t> checkVersion;  // none when the header has no comma
    std::vector<PackageEntry> entries;
    // Listed names that stand for no file below the game folder (see PathOfListedName), in
    // list order: their lines are skipped.
    std::vector<std::string> refused;
};

// Parses the list's bytes. Lines with fewer commas than their format needs are skipped, and so
// are names refused by PathOfListedName.
PackageList ParsePackageList(std::string_view content);

// A listed name is relative to the game folder: one leading backslash, then the path with the
// rules of RelativePath. A drive, a second leading separator (a network path), a stream colon,
// a ".." component or a device name would make the check read, and the repair write, outside
// the game folder or into a device.
std::optional<RelativePath> PathOfListedName(std::string_view name);

}  // namespace svt
