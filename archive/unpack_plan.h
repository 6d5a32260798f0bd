// What each entry of an archive is to become, worked out before any of them is written, so that
// entries can be handed to several threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "archive/zip_reader.h"

namespace svt {

struct PlannedEntry {
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    enum class Kind {
        kUnreadable,  // its record could not be read
        kDirectory,   // nothing to write
        kRefused,     // its name leads outside the folder or is not a file name
        kFile,
    };
    Kind kind = Kind::kUnreadable;
    std::string name;     // as stored (UTF-8), for the log
    std::wstring target;  // absolute, for kFile
    std::uint64_t size = 0;
    // The last earlier entry naming the same file (as Windows compares names), which must be
    // written first; kNone when there is none.
    std::size_t after = kNone;
};

// Reads every entry's record and resolves its target below `root`.
std::vector<PlannedEntry> PlanEntries(ZipReader& reader, const std::wstring& root);

}  // namespace svt
