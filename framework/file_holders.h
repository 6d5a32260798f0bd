// Which programs have a file open, as the Restart Manager tells it.
#pragma once

#include <string>
#include <vector>

namespace svt {

// The names of the programs that hold `path` open (their display names, or their executables'
// file names); empty when none is known or the system cannot tell.
std::vector<std::wstring> ProgramsHolding(const std::wstring& path);

}  // namespace svt
