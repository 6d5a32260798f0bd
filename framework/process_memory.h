// What this process holds in memory, as the system counts it.
#pragma once

#include <cstddef>

namespace svt {

// The largest working set the process has had so far, in bytes; 0 when the system cannot say.
std::size_t PeakWorkingSetBytes();

}  // namespace svt
