// A short, repeatable fuzzing run of every parser, and the inputs of faults found before.
#include <gtest/gtest.h>

#include <windows.h>

#include "framework/text.h"
#include "tests/fuzz/fuzz_runner.h"
#include "tests/support/test_support.h"

namespace svt::fuzz {
namespace {

// A target's name and the exact number of inputs to feed it.
struct ShortRun {
    const char* target;
    std::size_t inputs;
};

void PrintTo(const ShortRun& run, std::ostream* os) { *os << run.target; }

// Builds all targets on each call. An unknown name records a test failure and returns an empty
// target whose run is empty.
FuzzTarget TargetNamed(const std::string& name, const std::wstring& sandbox) {
    for (FuzzTarget& target : AllTargets(sandbox)) {
        if (target.name == name) return target;
    }
    ADD_FAILURE() << "no target " << name;
    return {};
}

// Joins the findings for the failure message, one per line.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Each test installs the crash filter and gets an empty sandbox of its own.
class ShortFuzzRunTest : public ::testing::TestWithParam<ShortRun> {
  protected:
    void SetUp() override { KeepCrashingInputs(); }
    test::TempDir sandbox_;
};

TEST_P(ShortFuzzRunTest, EveryInputFailsCleanlyOrPasses) {
    const FuzzTarget target = TargetNamed(GetParam().target, sandbox_.path());
    FuzzLimits limits;
    // With this seed and no time limit the same inputs are fed on every run.
    limits.seed = 20261212;  // the same inputs every run
    limits.maxInputs = GetParam().inputs;

    // maxSeconds stays 0, so the run stops exactly at the input count, which the next check relies
    // on.
    const FuzzReport report = RunFuzzer(target, limits, test::BuildPath(L"fuzz-findings"));

    EXPECT_EQ(report.inputs, GetParam().inputs);
    EXPECT_EQ(report.findingCount, 0u) << Lines(report.findings);
}

// The dash is removed from instance names because gtest accepts only letters, digits and
// underscores there: "ticket-text" becomes "tickettext".
INSTANTIATE_TEST_SUITE_P(Parsers, ShortFuzzRunTest,
                         ::testing::Values(ShortRun{"ticket", 200}, ShortRun{"ticket-text", 5000},
                                           ShortRun{"manifest", 2000},
                                           ShortRun{"package-list", 5000},
                                           ShortRun{"entry-name", 5000}, ShortRun{"zip", 1000}),
                         [](const auto& info) {
                             std::string name = info.param.target;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

// Inputs that once crashed or broke a check, kept as tests/fuzz/cases/<target>.<fault>.bin.
TEST(FuzzCasesTest, KeptInputsPass) {
    test::TempDir sandbox;
    KeepCrashingInputs();
    const std::wstring folder = test::SourcePath(L"tests\\fuzz\\cases");
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*.bin").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    int cases = 0;
    do {
        const std::string file = Narrow(data.cFileName);
        // The target is the text before the first '.', e.g. "entry-name.x.bin" picks "entry-name".
        const FuzzTarget target = TargetNamed(file.substr(0, file.find('.')), sandbox.path());
        // TargetNamed has already recorded the failure; the empty run must not be called.
        if (!target.run) continue;
        EXPECT_EQ(target.run(test::ReadFileBytes(folder + L"\\" + data.cFileName)), "") << file;
        ++cases;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    // At least one case must be found, so a folder of misnamed files also fails.
    EXPECT_GT(cases, 0);
}

}  // namespace
}  // namespace svt::fuzz
