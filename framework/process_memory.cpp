/*
 * Reads the peak working set from the process memory counters, after setting cb to the structure
 * size.
 */
#include "framework/process_memory.h"

#include <windows.h>
#define PSAPI_VERSION 2
#include <psapi.h>

namespace svt {

std::size_t PeakWorkingSetBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))) return 0;
    return counters.PeakWorkingSetSize;
}

}  // namespace svt
