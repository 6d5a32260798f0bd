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
    // Names whose size is not a decimal number, in list order: their lines are skipped too.
    std::vector<std::string> badSizes;
};

// One entry line of the list, read.
struct ListLine {
    enum class Kind {
        kEntry,
        kTooFewFields,  // fewer than two commas (an empty line, for one)
        kNotAFileName,  // refused by PathOfListedName
        kBadSize,       // the size is not a decimal number of 32 bits
    };
    Kind kind = Kind::kTooFewFields;
    std::string name;  // set for every kind but kTooFewFields
    std::string sizeText;
    std::optional<RelativePath> path;  // set for kEntry
    std::uint32_t size = 0;
    PackageEntry Entry() && { return {std::move(name), std::move(*path), size}; }
};
ListLine ReadListLine(std::string_view line);

// The check version of the header line; none when it has no comma.
std::optional<std::uint32_t> ReadListHeader(std::string_view line);

// A size as the list writes it: decimal digits only, at most 32 bits. Anything else (empty, a
// sign, blanks, letters) would otherwise read as 0 or as the number before it, and a wrong size
// makes the check repair or empty a file.
std::optional<std::uint32_t> DecimalSize(std::string_view text);

// Parses the list's bytes. Lines with fewer commas than their format needs are skipped, and so
// are names refused by PathOfListedName and sizes that are not decimal numbers.
PackageList ParsePackageList(std::string_view content);

// A listed name is relative to the game folder: one leading backslash, then the path with the
// rules of RelativePath. A drive, a second leading separator (a network path), a stream colon,
// a ".." component or a device name would make the check read, and the repair write, outside
// the game folder or into a device.
std::optional<RelativePath> PathOfListedName(std::string_view name);

}  // namespace svt
