/*
 * These tests check that IsStageFileName accepts the names StagedFile creates and that
 * SweepStageFiles deletes only stray stage files. The sweep works recursively below the given
 * folder and returns how many files it deleted. It keeps files whose names only nearly match,
 * folders named like stages, files outside the folder, a stage still open for writing and closed
 * stages carrying the current process's id. A missing folder gives a count of zero.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <set>

#include "archive/stage_sweep.h"
#include "framework/staged_file.h"
#include "framework/text.h"
#include "tests/support/test_support.h"

namespace svt {
namespace {

// Files below a folder, relative to it; folders end in '\'.
std::set<std::string> Tree(const std::wstring& folder, const std::string& prefix = "") {
    // Recursive listing; folders go in with a trailing backslash, so a folder named like a stage
    // file stays distinct from a file of that name.
    std::set<std::string> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    // A folder that cannot be listed, for example a missing one, yields an empty set.
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::string relative = prefix + Narrow(name);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            names.insert(relative + "\\");
            names.merge(Tree(folder + L"\\" + name, relative + "\\"));
        } else {
            names.insert(relative);
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

TEST(StageSweepTest, KnowsTheNamesStagedFileGives) {
    test::TempDir folder;
    // While the StagedFile is open, its stage is the only entry in a fresh folder, so that one
    // name is the one the predicate must accept.
    StagedFile stage(folder / L"target.bin");
    ASSERT_TRUE(stage.ok());
    const std::set<std::string> names = Tree(folder.path());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(IsStageFileName(Widen(*names.begin()))) << *names.begin();
}

TEST(StageSweepTest, RemovesOnlyStageFilesBelowTheFolder) {
    test::TempDir scratch;
    const std::wstring game = scratch / L"game";
    // The last folder has a stage-like name, to show that the sweep deletes files only.
    for (const wchar_t* folder : {L"", L"\\DATA", L"\\DATA\\깊은", L"\\~svt5-5.tmp"}) {
        ASSERT_TRUE(CreateDirectoryW((game + folder).c_str(), nullptr));
    }
    // Stage names follow "~svt", digits, "-", digits, ".tmp"; the deepest one uses the largest
    // 32-bit values in both number fields and sits in a non-ASCII folder.
    const std::vector<std::string> stages = {"~svt1234-0.tmp", "DATA\\~svt99-17.tmp",
                                             "DATA\\깊은\\~svt4294967295-4294967295.tmp"};
    // Each name breaks the pattern in one way: a missing or empty number, letters, an extra or cut
    // extension, a prefix, three numbers, or a blank before the extension.
    const std::vector<std::string> others = {
        "Sorvanta.exe",    "~svt.tmp",     "~svt12-.tmp", "~svt-1.tmp",    "~svtab-1.tmp",
        "~svt1-2.tmp.bak", "x~svt1-2.tmp", "~svt1-2.tm",  "~svt1-2-3.tmp", "DATA\\~svt1-2 .tmp"};
    for (const auto& name : stages) test::WriteFileBytes(game + L"\\" + Widen(name), "stage");
    for (const auto& name : others) test::WriteFileBytes(game + L"\\" + Widen(name), "keep");
    // Matches the pattern but lies outside the swept folder, so it must survive.
    test::WriteFileBytes(scratch / L"~svt1-1.tmp", "outside the game folder");

    // A trailing backslash on the folder is accepted, and the count returned is exactly the three
    // stages.
    EXPECT_EQ(SweepStageFiles(game + L"\\"), stages.size());

    std::set<std::string> expected(others.begin(), others.end());
    expected.insert({"DATA\\", "DATA\\깊은\\", "~svt5-5.tmp\\"});
    EXPECT_EQ(Tree(game), expected);
    EXPECT_TRUE(test::FileExists(scratch / L"~svt1-1.tmp"));
}

TEST(StageSweepTest, LeavesAStageThatIsStillBeingWritten) {
    test::TempDir folder;
    StagedFile stage(folder / L"target.bin");
    ASSERT_TRUE(stage.ok());
    // The stage is still open for writing, so the sweep skips it; the Commit that follows shows
    // the sweep left it unharmed.
    EXPECT_EQ(SweepStageFiles(folder.path()), 0u);
    EXPECT_TRUE(stage.Write("x", 1));
    EXPECT_TRUE(stage.Commit());
    EXPECT_EQ(test::ReadFileBytes(folder / L"target.bin"), "x");
}

// A stage of this process that is closed but not yet moved into place belongs to a running
// transfer (a fetch may run beside the sweep), never to a killed patcher.
TEST(StageSweepTest, LeavesTheStagesOfTheRunningProcess) {
    test::TempDir folder;
    // Built from this process's id, so the sweep treats it as live; the other file carries a
    // different id and is swept.
    const std::wstring own = L"~svt" + std::to_wstring(GetCurrentProcessId()) + L"-7.tmp";
    test::WriteFileBytes(folder / own, "closed, about to be moved");
    test::WriteFileBytes(folder / L"~svt1-7.tmp", "left by a killed patcher");

    EXPECT_EQ(SweepStageFiles(folder.path()), 1u);

    EXPECT_TRUE(test::FileExists(folder / own));
    EXPECT_FALSE(test::FileExists(folder / L"~svt1-7.tmp"));
}

TEST(StageSweepTest, MissingFolderSweepsNothing) {
    // Sweeping a folder that does not exist deletes nothing and returns zero.
    EXPECT_EQ(SweepStageFiles(L"C:\\no such folder\\at all"), 0u);
}

}  // namespace
}  // namespace svt
