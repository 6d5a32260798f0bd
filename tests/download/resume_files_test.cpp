// The partial files of resumable transfers and their records: names that no other sweep takes,
// records that say exactly what they were given or nothing, and the sweep that keeps only what
// a plan can use.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/stage_sweep.h"
#include "download/resume_files.h"
#include "framework/text.h"
#include "tests/support/test_support.h"

namespace svt {
namespace {

// Takes the text after the last backslash; with no backslash, find_last_of gives npos, npos + 1
// wraps to 0, and the whole string comes back.
std::wstring NameOf(const std::wstring& path) { return path.substr(path.find_last_of(L'\\') + 1); }

TEST(ResumeNamesTest, BelongToOneTargetInAnyLetterCaseAndAreNoStageNames) {
    // The same target in another letter case must map to the same partial and record, and a
    // different target must map to a different partial.
    const ResumePaths paths = ResumePathsFor(L"C:\\game", L"C:\\game\\Data\\Patch01.zip");
    const ResumePaths again = ResumePathsFor(L"C:\\game", L"c:\\GAME\\data\\patch01.ZIP");
    const ResumePaths other = ResumePathsFor(L"C:\\game", L"C:\\game\\Data\\Patch02.zip");
    EXPECT_EQ(paths.partial, again.partial);
    EXPECT_EQ(paths.record, again.record);
    EXPECT_NE(paths.partial, other.partial);
    // Each of the three files must lie below the given root, carry a resume name, and have a name
    // the stage sweep and stage notes do not claim.
    for (const std::wstring& path : {paths.partial, paths.record, paths.recordDraft}) {
        EXPECT_EQ(path.rfind(L"C:\\game\\", 0), 0u) << Narrow(path);
        EXPECT_TRUE(IsResumeFileName(NameOf(path))) << Narrow(path);
        EXPECT_FALSE(IsStageFileName(NameOf(path))) << Narrow(path);
        EXPECT_FALSE(IsStageNoteName(NameOf(path))) << Narrow(path);
    }
    // Each of these differs from a generated name in its prefix, identifier or extension, or is an
    // ordinary file, and each must be refused.
    for (const wchar_t* name :
         {L"~svt12-3.tmp", L"~svtresume-.part", L"~svtresume-0123.rec",
          L"~svtresume-0123456789ABCDEF.part", L"~svtresume-0123456789abcdef.zip", L"patch01.zip"})
        EXPECT_FALSE(IsResumeFileName(name)) << Narrow(name);
}

TEST(ResumeRecordTest, ReadsBackWhatWasWrittenAndNothingIncomplete) {
    // The remote and local path hold non-ASCII text and the validator holds quotes, so the round
    // trip also covers encoding; 8388608 of 70000000 bytes are durable.
    const ResumeRecord record{"http://127.0.0.1:8480/svtpatch/sorvanta/패치 01.zip",
                              "\\패치 01.zip", "\"5f-1a2b\"", 70000000, 8388608};
    const std::string text = FormatResumeRecord(record);
    const std::optional<ResumeRecord> read = ParseResumeRecord(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->remote, record.remote);
    EXPECT_EQ(read->localPath, record.localPath);
    EXPECT_EQ(read->validator, record.validator);
    EXPECT_EQ(read->fullSize, record.fullSize);
    EXPECT_EQ(read->durableBytes, record.durableBytes);

    // Swaps the durable count for one above the full size: "durable 8388608" is 15 characters, and
    // 70000001 exceeds 70000000, so the parser must refuse it.
    std::string claimsTooMuch = text;
    claimsTooMuch.replace(claimsTooMuch.find("durable 8388608"), 15, "durable 70000001");
    // Each variant must fail as a whole: one character or half cut off, empty text, the first
    // twelve characters replaced by another header, the durable count over the size, or a trailing
    // extra line.
    for (const std::string& broken :
         {text.substr(0, text.size() - 1), text.substr(0, text.size() / 2), std::string(),
          "svt-resume 2" + text.substr(12), claimsTooMuch, text + "extra\n"})
        EXPECT_FALSE(ParseResumeRecord(broken)) << broken;
}

TEST(ResumeSweepTest, DeletesWhatNoPlanKeepsAndLeavesEverythingElse) {
    const test::TempDir folder;
    // Writes a partial file and a well-formed record whose remote and local path are both the
    // name, with full size 100 and 11 durable bytes.
    const auto pair = [&](const std::string& remote) {
        const ResumePaths paths = ResumePathsFor(folder.path(), folder / Widen(remote));
        test::WriteFileBytes(paths.partial, "partial of " + remote);
        WriteResumeRecord(paths, {remote, remote, "\"tag\"", 100, 11});
        return paths;
    };
    const ResumePaths kept = pair("kept.zip");
    pair("dropped.zip");
    // A partial whose record does not parse, a partial with no record, and a lone record draft are
    // the leftovers the sweep must also remove.
    const ResumePaths unreadable = ResumePathsFor(folder.path(), folder / L"unreadable.zip");
    test::WriteFileBytes(unreadable.partial, "bytes");
    test::WriteFileBytes(unreadable.record, "not a record");
    const ResumePaths orphan = ResumePathsFor(folder.path(), folder / L"orphan.zip");
    test::WriteFileBytes(orphan.partial, "bytes without a record");
    const ResumePaths draft = ResumePathsFor(folder.path(), folder / L"draft.zip");
    test::WriteFileBytes(draft.recordDraft, "a record write a kill cut short");
    test::WriteFileBytes(folder / L"game.exe", "not ours");

    // The start's sweep of stage files takes none of them.
    EXPECT_EQ(SweepStageRoot(folder.path()), 0u);
    // Nine entries: two each for kept, dropped and unreadable, plus the orphan partial, the draft
    // and game.exe.
    EXPECT_EQ(test::FolderEntries(folder.path()).size(), 9u);

    const std::size_t removed = SweepResumeFiles(
        folder.path(), [](const ResumeRecord& record) { return record.remote == "kept.zip"; });
    // Only kept.zip satisfies the predicate, so six go: dropped's two, unreadable's two, the
    // orphan partial and the draft.
    EXPECT_EQ(removed, 6u);
    std::vector<std::wstring> left = test::FolderEntries(folder.path());
    std::sort(left.begin(), left.end());
    // What should remain is the unrelated file and kept.zip's partial and record, compared
    // order-free after sorting both lists.
    std::vector<std::wstring> expected{L"game.exe", NameOf(kept.partial), NameOf(kept.record)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

}  // namespace
}  // namespace svt
