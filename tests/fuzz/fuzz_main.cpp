// svt-fuzz SECONDS [TARGET...]: fuzzes every parser (or the named ones) for SECONDS in all and
// prints inputs per second and what it found. Findings are kept in the build folder's
// fuzz-findings; exit code 1 when there were any.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/text.h"
#include "tests/fuzz/fuzz_runner.h"
#include "tests/support/test_support.h"

// Runs each chosen target for its share of the time and totals inputs and findings; argv[1] is the
// time, any further arguments are target names.
int wmain(int argc, wchar_t** argv) {
    using namespace svt::fuzz;
    // 60 seconds without an argument; wcstod gives 0 for text that is not a number, which ends in
    // the usage message.
    const double seconds = argc > 1 ? std::wcstod(argv[1], nullptr) : 60;
    // Installed before any target runs, so a crash in any of them keeps its input.
    KeepCrashingInputs();
    // The manifest and zip targets write below this folder, which lives only as long as main.
    svt::test::TempDir sandbox;
    std::vector<FuzzTarget> targets;
    for (FuzzTarget& target : AllTargets(sandbox.path())) {
        // With no names every target runs; otherwise only those named, and names that match
        // nothing are skipped without notice.
        bool wanted = argc <= 2;
        for (int i = 2; i < argc; ++i) wanted = wanted || svt::Narrow(argv[i]) == target.name;
        if (wanted) targets.push_back(std::move(target));
    }
    // No matching target or no positive time: print usage and exit with 2.
    if (targets.empty() || seconds <= 0) {
        std::fprintf(stderr,
                     "usage: svt-fuzz SECONDS [ticket|manifest|package-list|"
                     "entry-name|zip...]\n");
        return 2;
    }
    // Differs from run to run and is printed in the header line.
    const std::uint64_t seed = GetTickCount64() ^ GetCurrentProcessId();
    const std::wstring keep = svt::test::BuildPath(L"fuzz-findings");
    std::printf("fuzzing %zu parsers for %.0f s, seed %llu\n", targets.size(), seconds,
                static_cast<unsigned long long>(seed));
    std::size_t findings = 0;
    std::size_t inputs = 0;
    for (const FuzzTarget& target : targets) {
        FuzzLimits limits;
        // The first target gets the seed itself, each later one the seed plus all inputs run so
        // far.
        limits.seed = seed + inputs;
        // The time is split evenly: 60 seconds over six targets gives each 10.
        limits.maxSeconds = seconds / static_cast<double>(targets.size());
        const FuzzReport report = RunFuzzer(target, limits, keep);
        std::printf("%-13s %9zu inputs in %6.1f s  %8.0f/s  %zu findings\n", report.target.c_str(),
                    report.inputs, report.seconds,
                    static_cast<double>(report.inputs) / report.seconds, report.findingCount);
        for (const std::string& line : report.findings) std::printf("    %s\n", line.c_str());
        std::fflush(stdout);
        findings += report.findingCount;
        inputs += report.inputs;
    }
    // "no crash" can be printed as fact because a crash ends the process in the exception filter
    // before this line.
    std::printf("%zu inputs, %zu findings, no crash\n", inputs, findings);
    // findings counts every finding, also those beyond the reported few.
    return findings ? 1 : 0;
}
