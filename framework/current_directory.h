// The process's current directory, read in one place.
#pragma once

#include <string>

namespace svt {

// The current directory without a trailing separator, except a drive's root ("C:\"); empty when
// it cannot be read.
std::wstring CurrentDirectoryPath();

}  // namespace svt
