/*
 * Feeds a target its seeds as they are, then inputs from a Mutator seeded from the limits, until
 * an input count or a time limit is reached, and collects what each run reports. RunFuzzer and a
 * process-wide unhandled-exception filter share the global current: RunFuzzer sets the crash
 * file's path for the target and points current.bytes at the input only while target.run executes.
 * A crash in a run therefore writes that input before the process ends. Every finding is counted,
 * but only the first twenty are reported and written to files.
 */
#include "tests/fuzz/fuzz_runner.h"

#include <windows.h>

#include <cstdio>

#include "framework/text.h"
#include "tests/fuzz/mutator.h"
#include "tests/support/test_support.h"

namespace svt::fuzz {

namespace {

// What the crash filter needs: the input being run and where to keep it.
struct CurrentInput {
    // Non-null only while target.run executes; path is empty when there is no keep folder.
    const std::string* bytes = nullptr;
    std::wstring path;
};
CurrentInput current;

constexpr std::size_t kFindingsKept = 20;

// Returning EXCEPTION_EXECUTE_HANDLER ends the process after this. Without a path only the input's
// size is printed, and a crash outside a run prints nothing.
LONG WINAPI KeepInputOfCrash(EXCEPTION_POINTERS* exception) {
    if (current.bytes && !current.path.empty()) {
        test::WriteFileBytes(current.path, *current.bytes);
        std::printf("fuzz: crash 0x%08lX; input kept in %s\n",
                    exception->ExceptionRecord->ExceptionCode, Narrow(current.path).c_str());
    } else if (current.bytes) {
        std::printf("fuzz: crash 0x%08lX on an input of %zu bytes\n",
                    exception->ExceptionRecord->ExceptionCode, current.bytes->size());
    }
    // Flushed here because the process ends right after the filter returns.
    std::fflush(stdout);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Seconds since start, from the performance counter's ticks divided by its frequency.
double SecondsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - start.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

}  // namespace

void KeepCrashingInputs() { SetUnhandledExceptionFilter(KeepInputOfCrash); }

FuzzReport RunFuzzer(const FuzzTarget& target, const FuzzLimits& limits,
                     const std::wstring& keepFolder) {
    FuzzReport report;
    report.target = target.name;
    // The result is not checked; a folder that already exists is fine.
    if (!keepFolder.empty()) CreateDirectoryW(keepFolder.c_str(), nullptr);
    const std::wstring keepPrefix =
        keepFolder.empty() ? L"" : keepFolder + L"\\" + Widen(target.name);
    // E.g. "<keep>\zip-crash.bin"; a later RunFuzzer call replaces it with its own target's name.
    current.path = keepPrefix.empty() ? L"" : keepPrefix + L"-crash.bin";

    Mutator mutator(limits.seed);
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    std::string previous;
    for (std::size_t i = 0;; ++i) {
        // The count is checked on each input, the clock only on every 16th to save timer calls.
        // With both limits 0 the loop never ends.
        if (limits.maxInputs && i >= limits.maxInputs) break;
        if (limits.maxSeconds && (i % 16) == 0 && SecondsSince(start) >= limits.maxSeconds) break;
        // The seeds as they are first; then mutations of a seed, or of the last input.
        std::string input;
        // The first seeds.size() inputs are the seeds verbatim. After that, when previous is not
        // empty and Below(4) gives 0, the last input is mutated; otherwise a seed picked with
        // Below is mutated.
        if (i < target.seeds.size())
            input = target.seeds[i];
        else if (!previous.empty() && mutator.Below(4) == 0)
            input = mutator.Mutate(previous);
        else
            input = mutator.Mutate(target.seeds[mutator.Below(target.seeds.size())]);

        // Set only around the run, so the filter blames just a crash inside the target.
        current.bytes = &input;
        const std::string finding = target.run(input);
        current.bytes = nullptr;
        ++report.inputs;
        // findingCount rises for every finding; lines and files stop after kFindingsKept, and
        // files are numbered 0 to 19 from findings.size().
        if (!finding.empty() && ++report.findingCount <= kFindingsKept) {
            std::string line = finding;
            if (!keepPrefix.empty()) {
                const std::wstring kept =
                    keepPrefix + L"-" + std::to_wstring(report.findings.size()) + L".bin";
                test::WriteFileBytes(kept, input);
                line += " (input kept in " + Narrow(kept) + ")";
            }
            report.findings.push_back(line);
        }
        // input is not used after this, so it is moved rather than copied.
        previous = std::move(input);
    }
    report.seconds = SecondsSince(start);
    return report;
}

}  // namespace svt::fuzz
