// The file check list "PackageInfo.txt": a header line, then one line per client file,
// in the Korean code page (CP949).
//
//   <server version>,<check version>
//   \DATA\map.dat,123456,6002        name from the client folder, size in bytes, and the
//                                    version whose build last changed the file
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/publish/name_text.h"

namespace svt::publish {

// The patcher reads at most 254 characters of a line, the line break included.
inline constexpr size_t kMaxListLineBytes = 253;

struct ListEntry {
    std::string name;  // relative, backslash-separated, UTF-8: "DATA\\map.dat"
    std::uint64_t size = 0;
    std::uint32_t version = 0;
};

// The list's form of a name: a leading backslash, backslashes between folders.
std::string ListName(const std::string& relativeName);

// The entry's line without its line break, or false with the reason the list cannot carry it:
// a comma or a line break in the name, a character outside CP949, a size of 4 GiB or more,
// or a line too long for the reader.
bool FormatListLine(const ListEntry& entry, std::string* line, std::string* error);

// The whole list, CRLF lines; fails on the first entry it cannot carry.
bool FormatPackageList(std::uint32_t serverVersion, std::uint32_t checkVersion,
                       const std::vector<ListEntry>& entries, std::string* bytes,
                       std::string* error);

}  // namespace svt::publish
