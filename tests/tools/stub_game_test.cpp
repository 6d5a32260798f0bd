// The stand-in game records its arguments and its current folder next to itself.
#include <gtest/gtest.h>
#include <windows.h>

#include "framework/text.h"
#include "tests/support/test_support.h"

namespace svt {
namespace {

using test::TempDir;

// Each case pairs the raw tail given to the copied program with the text that must follow "args="
// in its record; the label only names the case.
struct StartCase {
    const char* label;
    std::wstring args;  // as the starter writes them after the quoted program
    std::string recorded;
};

// Lets gtest print a case by its label instead of dumping its fields.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.label; }

class StubGameTest : public ::testing::TestWithParam<StartCase> {};

// Runs the copy from a Hangul folder name with a space, in another working folder; it must exit 0
// within 30 seconds.
TEST_P(StubGameTest, RecordsArgumentsAndCurrentFolder) {
    TempDir temp;
    const std::wstring game = temp / L"게임 폴더";
    const std::wstring elsewhere = temp / L"cwd";
    CreateDirectoryW(game.c_str(), nullptr);
    CreateDirectoryW(elsewhere.c_str(), nullptr);
    const std::wstring exe = game + L"\\Sorvanta.exe";
    // FALSE lets the copy overwrite an existing file.
    ASSERT_TRUE(CopyFileW(test::BuildPath(L"tools\\Sorvanta.exe").c_str(), exe.c_str(), FALSE));

    test::ChildProcess child(exe, GetParam().args, elsewhere);
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.Wait(std::chrono::seconds(30)), 0u);
    EXPECT_EQ(test::ReadFileBytes(game + L"\\game_started.txt"),
              "args=" + GetParam().recorded + "\ncwd=" + Narrow(elsewhere) + "\n");
    // The record goes beside the program, never into its working folder.
    EXPECT_FALSE(test::FileExists(elsewhere + L"\\game_started.txt"));
}

// Hangul, doubled blanks and quotes come back verbatim, unsplit and unquoted; no arguments leave
// "args=" empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, StubGameTest,
    ::testing::Values(StartCase{"GameArguments", L"P0,P1,2,3,4,5,6,7,홈", "P0,P1,2,3,4,5,6,7,홈"},
                      StartCase{"BlanksAndQuotesKept", L"a  \"b c\"  d", "a  \"b c\"  d"},
                      StartCase{"None", L"", ""}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace svt
