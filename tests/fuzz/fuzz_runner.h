// Runs a target on its seeds and on mutations of them, and keeps what it finds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_target.h"

namespace svt::fuzz {

struct FuzzReport {
    std::string target;
    std::size_t inputs = 0;
    double seconds = 0;
    std::size_t findingCount = 0;
    std::vector<std::string> findings;  // the first few: what went wrong, and the kept input
};

struct FuzzLimits {
    std::uint64_t seed = 1;
    std::size_t maxInputs = 0;  // 0: no limit
    double maxSeconds = 0;      // 0: no limit
};

// Findings and the input of a crash are written to `keepFolder` (when not empty) as
// <target>-<n>.bin and <target>-crash.bin. A crash prints its input's file and ends the process.
FuzzReport RunFuzzer(const FuzzTarget& target, const FuzzLimits& limits,
                     const std::wstring& keepFolder);

// Writes the input of a crash before the process ends; installed once per process.
void KeepCrashingInputs();

}  // namespace svt::fuzz
