/*
 * Tests the pass that empties a queue of archive names into the game folder, through a fixture
 * that makes a scratch game folder current and swaps each window hook for a recorder. Each test
 * builds archives as files in that folder, queues their bare names and calls Run, which forwards
 * the queue, the patching flag, the plan and the hooks to ExtractPendingArchives. It then checks
 * the folder's contents, the recorded status lines, the refresh count and progress, and the
 * returned outcomes. Parameterized suites repeat one check over broken archives, damaged entries
 * and hostile entry names. Nested and re-entrant calls go through the message-delivery hook.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <set>

#include "workflow/extract_pass.h"
#include "framework/text.h"
#include "tests/archive/zip_builder.h"
#include "tests/support/test_support.h"

namespace svt {
namespace {

using test::Directory;
using test::File;
using test::ZipItem;

// A game folder below a scratch folder, made the current directory as the main window does, and
// a pass over it that records what it shows.
class ExtractionPassTest : public ::testing::Test {
  protected:
    // The previous current directory is saved before switching so that TearDown can put it back,
    // and the hooks record into members that the tests read after Run returns.
    void SetUp() override {
        game_ = scratch_ / L"game";
        ASSERT_TRUE(CreateDirectoryW(game_.c_str(), nullptr));
        wchar_t saved[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, saved);
        savedFolder_ = saved;
        ASSERT_TRUE(SetCurrentDirectoryW(game_.c_str()));
        hooks_.setStatus = [this](const std::string& text) { statuses_.push_back(text); };
        hooks_.refreshDisplay = [this] { ++refreshes_; };
    }
    // Restoring the directory before scratch_ is destroyed matters on Windows, where a folder that
    // is some process's current directory cannot be removed.
    void TearDown() override { SetCurrentDirectoryW(savedFolder_.c_str()); }

    // Relative names may already hold backslashes, as in "DATA\\keep.txt", and are joined to the
    // game folder as they are.
    std::wstring InGame(const std::string& relative) const {
        return game_ + L"\\" + Widen(relative);
    }
    void Put(const std::string& relative, const std::string& bytes) const {
        test::WriteFileBytes(InGame(relative), bytes);
    }
    std::string Read(const std::string& relative) const {
        return test::ReadFileBytes(InGame(relative));
    }
    bool Exists(const std::string& relative) const { return test::FileExists(InGame(relative)); }
    void MakeArchive(const std::string& name, const std::vector<ZipItem>& items) const {
        ASSERT_TRUE(test::WriteZip(InGame(name), items));
    }

    // The queue goes in by reference: the pass drains it, and several tests check queue_
    // afterwards or push to it from a hook.
    std::vector<ArchiveOutcome> Run(bool patching = true,
                                    const std::vector<std::string>& plan = {}) {
        return ExtractPendingArchives(queue_, patching, plan, hooks_);
    }

    // Names in the game folder, sorted; folders end in '\'.
    std::set<std::string> GameFolderContents(const std::wstring& folder = L"") const {
        // Lists one level only, skipping "." and "..", and returns an empty set if the folder
        // cannot be opened; the default lists the game folder itself.
        std::set<std::string> names;
        const std::wstring base = folder.empty() ? game_ : folder;
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((base + L"\\*").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) return names;
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            const bool isFolder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
            names.insert(Narrow(name) + (isFolder ? "\\" : ""));
        } while (FindNextFileW(find, &data));
        FindClose(find);
        return names;
    }

    test::TempDir scratch_;
    std::wstring game_;
    std::wstring savedFolder_;
    // A deque, so the pass can take from the front while hooks append at the back during the same
    // pass.
    std::deque<std::string> queue_;
    ExtractionHooks hooks_;
    std::vector<std::string> statuses_;
    int refreshes_ = 0;
};

// --- Plan states --------------------------------------------------------------------------------

TEST_F(ExtractionPassTest, EmptyQueueWhilePatchingDeletesOnlyCachesAndPlanArchives) {
    // With patching on and nothing queued, the pass still deletes every thumbnail cache and every
    // plan archive, read-only or not, refreshes once and shows no status line; folders and their
    // files stay.
    for (const char* folder : {"ABM", "DATA", "SCRIPT", "SOUND"}) {
        CreateDirectoryW(InGame(folder).c_str(), nullptr);
    }
    for (const std::string& cache : ThumbnailCacheFiles()) Put(cache, "cache");
    Put("DATA\\keep.txt", "keep");
    Put("SORVANTA08134.zip", "archive");
    Put("SORVANTA08135.zip", "archive");
    // Made read-only to show that deletion gets past the attribute.
    SetFileAttributesW(InGame("SORVANTA08135.zip").c_str(), FILE_ATTRIBUTE_READONLY);

    const auto outcomes = Run(true, {"SORVANTA08134.zip", "SORVANTA08135.zip"});

    EXPECT_TRUE(outcomes.empty());
    EXPECT_TRUE(statuses_.empty());
    EXPECT_EQ(refreshes_, 1);
    EXPECT_EQ(GameFolderContents(),
              (std::set<std::string>{"ABM\\", "DATA\\", "SCRIPT\\", "SOUND\\"}));
    EXPECT_EQ(GameFolderContents(InGame("DATA")), std::set<std::string>{"keep.txt"});
}

// With patching off the queue and the archive are left untouched and nothing is extracted or
// refreshed, yet thumbs.db is still gone afterwards.
TEST_F(ExtractionPassTest, OtherPlanStatesKeepTheQueueAndTheArchives) {
    MakeArchive("SORVANTA08134.zip", {File("new.txt", "new")});
    Put("thumbs.db", "cache");
    queue_ = {"SORVANTA08134.zip"};

    const auto outcomes = Run(false, {"SORVANTA08134.zip"});

    EXPECT_TRUE(outcomes.empty());
    EXPECT_EQ(queue_, std::deque<std::string>{"SORVANTA08134.zip"});
    EXPECT_TRUE(Exists("SORVANTA08134.zip"));
    EXPECT_FALSE(Exists("new.txt"));
    EXPECT_FALSE(Exists("thumbs.db"));
    EXPECT_TRUE(statuses_.empty());
    EXPECT_EQ(refreshes_, 0);
}

// --- Archives in queue order --------------------------------------------------------------------

TEST_F(ExtractionPassTest, LaterArchiveWinsAndEachShowsItsStatusLineFirst) {
    // Both archives hold same.txt; the second one's copy must end up on disk, while one.txt, only
    // in the first, survives.
    MakeArchive("SORVANTA08134.zip", {File("same.txt", "first"), File("one.txt", "1")});
    MakeArchive("SORVANTA08135.zip", {File("same.txt", "second")});
    queue_ = {"SORVANTA08134.zip", "SORVANTA08135.zip"};
    std::vector<std::string> sameAtStatus;
    // Reading same.txt at each status line shows the line is set before its archive is extracted:
    // at the first line the file is missing and reads as "", at the second it still holds "first".
    hooks_.setStatus = [&](const std::string& text) {
        statuses_.push_back(text);
        sameAtStatus.push_back(Read("same.txt"));
    };

    const auto outcomes = Run(true, {"SORVANTA08134.zip", "SORVANTA08135.zip"});

    EXPECT_EQ(Read("same.txt"), "second");
    EXPECT_EQ(Read("one.txt"), "1");
    EXPECT_EQ(statuses_, (std::vector<std::string>{"[SORVANTA08134.zip]  압축 해제중",
                                                   "[SORVANTA08135.zip]  압축 해제중"}));
    EXPECT_EQ(sameAtStatus, (std::vector<std::string>{"", "first"}));
    // One outcome per archive in queue order, and both archives are deleted, since only the
    // extracted files remain.
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_TRUE(outcomes[0].complete && outcomes[1].complete);
    EXPECT_EQ(outcomes[1].name, "SORVANTA08135.zip");
    EXPECT_TRUE(queue_.empty());
    EXPECT_EQ(GameFolderContents(), (std::set<std::string>{"one.txt", "same.txt"}));
}

TEST_F(ExtractionPassTest, StatusLineShowsTheQueuedNameUnchanged) {
    EXPECT_EQ(ExtractionStatusLine("sub\\SORVANTA08134.zip"),
              "[sub\\SORVANTA08134.zip]  압축 해제중");
}

// Every archive builds on the ones before it: applied over a build it was not made for, a later
// archive leaves the folder a mix of versions.
struct BrokenArchiveCase {
    // Three ways the first archive fails: absent, cut short, or holding an entry the pass refuses.
    const char* label;
    bool present;       // the first archive's file is there
    bool truncated;     // ... cut short
    const char* entry;  // ... holding this entry
};

void PrintTo(const BrokenArchiveCase& c, std::ostream* os) { *os << c.label; }

class BrokenArchiveTest : public ExtractionPassTest,
                          public ::testing::WithParamInterface<BrokenArchiveCase> {};

// Once the first archive fails, the two after it are not opened: they show no status line, come
// back as skipped and are deleted along with the first.
TEST_P(BrokenArchiveTest, ShowsItsLineAndTheLaterArchivesAreSkippedAndDeleted) {
    if (GetParam().present) {
        MakeArchive("SORVANTA08134.zip", {File(GetParam().entry, std::string(5000, 'a'))});
    }
    if (GetParam().truncated) {
        // Cutting 30 bytes off the end removes the ZIP end-of-central-directory record, which sits
        // in the last 22 or more bytes, so the archive cannot be opened.
        const std::string whole = Read("SORVANTA08134.zip");
        Put("SORVANTA08134.zip", whole.substr(0, whole.size() - 30));
    }
    MakeArchive("SORVANTA08135.zip", {File("b.txt", "b")});
    MakeArchive("SORVANTA08136.zip", {File("c.txt", "c")});
    queue_ = {"SORVANTA08134.zip", "SORVANTA08135.zip", "SORVANTA08136.zip"};

    const auto outcomes = Run();

    EXPECT_EQ(statuses_, std::vector<std::string>{"[SORVANTA08134.zip]  압축 해제중"});
    ASSERT_EQ(outcomes.size(), 3u);
    // A failed archive is neither complete, nor skipped, nor out of space.
    EXPECT_FALSE(outcomes[0].complete || outcomes[0].skipped || outcomes[0].outOfSpace);
    for (size_t i : {1u, 2u}) {
        EXPECT_FALSE(outcomes[i].complete);
        EXPECT_TRUE(outcomes[i].skipped);
    }
    EXPECT_EQ(outcomes[2].name, "SORVANTA08136.zip");
    EXPECT_TRUE(queue_.empty());
    EXPECT_EQ(GameFolderContents(), std::set<std::string>{});

    // The closing pass that follows has nothing left to apply.
    EXPECT_TRUE(Run().empty());
}

INSTANTIATE_TEST_SUITE_P(Archives, BrokenArchiveTest,
                         ::testing::Values(BrokenArchiveCase{"Missing", false, false, ""},
                                           BrokenArchiveCase{"Truncated", true, true, "a.txt"},
                                           BrokenArchiveCase{"EntryRefused", true, false,
                                                             "../a.txt"}),
                         [](const auto& info) { return std::string(info.param.label); });

// Six 10-byte files with a folder entry inserted at index 3 give 7 entries and 60 bytes; the
// folder counts as an entry but adds no bytes.
TEST_F(ExtractionPassTest, ProgressCountsEntriesAndBytesOfTheArchive) {
    std::vector<ZipItem> items;
    for (int i = 0; i < 6; ++i) items.push_back(File("e" + std::to_string(i), "0123456789"));
    items.insert(items.begin() + 3, Directory("folder/"));
    MakeArchive("SORVANTA08134.zip", items);
    queue_ = {"SORVANTA08134.zip"};
    std::vector<ExtractProgress> seen;
    hooks_.showProgress = [&](const ExtractProgress& p) { seen.push_back(p); };

    Run();

    std::vector<std::size_t> entries;
    std::vector<std::uint64_t> bytes;
    for (const ExtractProgress& p : seen) {
        EXPECT_EQ(p.entryCount, 7u);
        EXPECT_EQ(p.byteCount, 60u);
        entries.push_back(p.entriesDone);
        bytes.push_back(p.bytesDone);
    }
    // Progress comes after entries 1, 3, 5 and 7: after five entries (e0, e1, e2, folder, e3) 40
    // bytes are done, after all seven 60.
    EXPECT_EQ(entries, (std::vector<std::size_t>{1, 3, 5, 7}));
    EXPECT_EQ(bytes, (std::vector<std::uint64_t>{10, 30, 40, 60}));
}

// A trailing slash or the 0x10 directory attribute each marks a folder entry; none of them creates
// a folder, not even the named "attrdir", and skipping them leaves the archive complete.
TEST_F(ExtractionPassTest, DirectoryEntriesAreSkipped) {
    MakeArchive("SORVANTA08134.zip", {Directory("folder/"), Directory("", 0x10),
                                      Directory("attrdir", 0x10), File("file.txt", "f")});
    queue_ = {"SORVANTA08134.zip"};

    const auto outcomes = Run();

    EXPECT_EQ(GameFolderContents(), std::set<std::string>{"file.txt"});
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].complete);
}

// Mixed '/' and '\\' separators both split folders, and the missing folders are made before the
// file is written.
TEST_F(ExtractionPassTest, EntryInAFolderNotYetThereCreatesTheFolder) {
    MakeArchive("SORVANTA08134.zip", {File("new/deeper\\file.txt", "x"), File("after.txt", "y")});
    queue_ = {"SORVANTA08134.zip"};

    const auto outcomes = Run();

    EXPECT_EQ(Read("new\\deeper\\file.txt"), "x");
    EXPECT_EQ(Read("after.txt"), "y");
    EXPECT_TRUE(outcomes.at(0).complete);
}

TEST_F(ExtractionPassTest, KoreanNamesInBothEncodings) {
    // This name is stored in the Korean code page without the UTF-8 flag, the other is flagged
    // UTF-8; both must decode to the same Korean names on disk.
    ZipItem legacy = File(ToCodePage("한글폴더/파일.txt", kKoreanCodePage), "cp949");
    ZipItem unicode = File("데이터.txt", "utf8");
    unicode.utf8Name = true;
    MakeArchive("SORVANTA08134.zip", {legacy, unicode});
    queue_ = {"SORVANTA08134.zip"};

    const auto outcomes = Run();

    EXPECT_EQ(Read("한글폴더\\파일.txt"), "cp949");
    EXPECT_EQ(Read("데이터.txt"), "utf8");
    EXPECT_TRUE(outcomes.at(0).complete);
}

// A read-only file in the way is replaced rather than failing the entry.
TEST_F(ExtractionPassTest, ReadOnlyTargetIsReplaced) {
    Put("Sorvanta.exe", "old");
    SetFileAttributesW(InGame("Sorvanta.exe").c_str(), FILE_ATTRIBUTE_READONLY);
    MakeArchive("SORVANTA08134.zip", {File("Sorvanta.exe", "new")});
    queue_ = {"SORVANTA08134.zip"};

    const auto outcomes = Run();

    EXPECT_EQ(Read("Sorvanta.exe"), "new");
    EXPECT_TRUE(outcomes.at(0).complete);
}

TEST_F(ExtractionPassTest, WrittenFileCarriesTheEntrysTime) {
    ZipItem item = File("dated.txt", "d");
    // DOS packing: year minus 1980 in bits 9 and up, month in bits 5 to 8, day in bits 0 to 4;
    // time has hours from bit 11, minutes from bit 5 and seconds halved, so 30 becomes 15.
    item.dosDateTime =
        (uint32_t{(2019 - 1980) << 9 | 7 << 5 | 15} << 16) | (13 << 11 | 45 << 5 | 30 / 2);
    MakeArchive("SORVANTA08134.zip", {item});
    queue_ = {"SORVANTA08134.zip"};
    Run();

    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExW(InGame("dated.txt").c_str(), GetFileExInfoStandard, &data));
    FILETIME local;
    SYSTEMTIME written;
    // The write time is read back as local time, so the entry's time is expected to be taken as
    // local rather than UTC.
    FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
    FileTimeToSystemTime(&local, &written);
    EXPECT_EQ(written.wYear, 2019);
    EXPECT_EQ(written.wMonth, 7);
    EXPECT_EQ(written.wDay, 15);
    EXPECT_EQ(written.wHour, 13);
    EXPECT_EQ(written.wMinute, 45);
    EXPECT_EQ(written.wSecond, 30);
}

// --- Damaged entries never replace a good file ---------------------------------------------------

struct DamageCase {
    const char* label;
    ZipItem entry;  // named "data.bin"
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.label; }

// Builds data.bin with the given method and flag bits and, where given, a claimed CRC or size that
// disagrees with the data; flag bit 1 is the ZIP encryption bit.
ZipItem Damaged(int method, std::uint16_t flags, std::optional<uint32_t> crc,
                std::optional<uint64_t> size) {
    ZipItem item = File("data.bin", "damaged data");
    item.method = method;
    item.extraFlags = flags;
    item.claimedCrc = crc;
    item.claimedSize = size;
    return item;
}

class DamagedEntryTest : public ExtractionPassTest,
                         public ::testing::WithParamInterface<DamageCase> {};

// A damaged entry fails alone: the existing file keeps its bytes, the next entry is still written,
// and the archive is reported incomplete.
TEST_P(DamagedEntryTest, LeavesTheOldFileAndTheNextEntryIsWritten) {
    Put("data.bin", "good old data");
    MakeArchive("SORVANTA08134.zip", {GetParam().entry, File("next.txt", "next")});
    queue_ = {"SORVANTA08134.zip"};

    const auto outcomes = Run();

    EXPECT_EQ(Read("data.bin"), "good old data");
    EXPECT_EQ(Read("next.txt"), "next");
    EXPECT_FALSE(outcomes.at(0).complete);
    // No stage file is left behind either.
    EXPECT_EQ(GameFolderContents(), (std::set<std::string>{"data.bin", "next.txt"}));
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedEntryTest,
    ::testing::Values(DamageCase{"CrcMismatch", Damaged(0, 0, 0x12345678u, std::nullopt)},
                      DamageCase{"SizeLongerThanData", Damaged(0, 0, std::nullopt, 100)},
                      // The ZIP library would hand out such an entry's raw bytes unchecked.
                      DamageCase{"UnsupportedMethod", Damaged(12, 0, std::nullopt, std::nullopt)},
                      DamageCase{"Encrypted", Damaged(0, 1, std::nullopt, std::nullopt)}),
    [](const auto& info) { return std::string(info.param.label); });

// --- Hostile entry names -----------------------------------------------------------------------

struct EscapeCase {
    const char* label;
    // The process id makes the name unique, so the checks at the drive roots cannot be fooled by a
    // file from another run.
    const char* pattern;  // '#' stands for a file name unique to the run
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.label << " \"" << c.pattern << '"'; }

class EscapingEntryTest : public ExtractionPassTest,
                          public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapingEntryTest, IsNeverWrittenAndTheOthersAre) {
    const std::string unique = "svt-escape-" + std::to_string(GetCurrentProcessId()) + ".txt";
    std::string name = GetParam().pattern;
    name.replace(name.find('#'), 1, unique);
    MakeArchive("SORVANTA08134.zip",
                {File("before.txt", "b"), File(name, "escaped"), File("after.txt", "a")});
    queue_ = {"SORVANTA08134.zip"};

    const auto outcomes = Run();

    EXPECT_EQ(Read("before.txt"), "b");
    EXPECT_EQ(Read("after.txt"), "a");
    EXPECT_FALSE(outcomes.at(0).complete);
    EXPECT_EQ(GameFolderContents(), (std::set<std::string>{"after.txt", "before.txt"}));
    // The scratch folder must hold only the game folder, so no "../" name landed one level up.
    EXPECT_EQ(GameFolderContents(scratch_.path()), std::set<std::string>{"game\\"});
    // Takes the game folder's drive letter to check that drive's root as well as C:.
    wchar_t drive[] = L"C:\\";
    drive[0] = game_[0];
    const std::wstring atRoot = drive + Widen(unique);
    EXPECT_FALSE(test::FileExists(atRoot));
    EXPECT_FALSE(test::FileExists(L"C:\\" + Widen(unique)));
    // Cleans up anything that did escape, so a failed run does not leave files at a drive root.
    DeleteFileW(atRoot.c_str());
    DeleteFileW((L"C:\\" + Widen(unique)).c_str());
}

// Covers parent steps with either separator, drive-absolute and drive-relative names, rooted names
// and an NTFS stream suffix, any of which could place bytes outside the game folder or on a hidden
// stream.
INSTANTIATE_TEST_SUITE_P(
    Names, EscapingEntryTest,
    ::testing::Values(EscapeCase{"Parent", "../#"}, EscapeCase{"ParentAfterFolder", "a/../../#"},
                      EscapeCase{"ParentBackslashes", "a\\..\\..\\#"},
                      EscapeCase{"DriveAbsolute", "C:\\#"}, EscapeCase{"DriveRelative", "C:#"},
                      EscapeCase{"RootBackslash", "\\#"}, EscapeCase{"RootSlash", "/#"},
                      EscapeCase{"AlternateStream", "#:stream"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ExtractionPassTest, OverlongNameCreatesNoFolderAndTheOthersAreWritten) {
    std::string nested;
    // 2499 "d/" steps plus "deep.txt" make a 5006-character name; it is refused before any of its
    // folders is made, so no "d" folder remains.
    for (int i = 0; i < 2499; ++i) nested += "d/";
    MakeArchive("SORVANTA08134.zip", {File(nested + "deep.txt", "deep"), File("after.txt", "a")});
    queue_ = {"SORVANTA08134.zip"};

    const auto outcomes = Run();

    EXPECT_FALSE(outcomes.at(0).complete);
    EXPECT_EQ(GameFolderContents(), std::set<std::string>{"after.txt"});
}

TEST_F(ExtractionPassTest, DeviceAndFolderNamesAreRefusedAndTheFolderStays) {
    CreateDirectoryW(InGame("DATA").c_str(), nullptr);
    Put("DATA\\keep.txt", "keep");
    // NUL and con.txt are device names even with an extension, and "DATA\\" and "DATA/." name the
    // folder itself; none may be written, and DATA with keep.txt must stay.
    MakeArchive("SORVANTA08134.zip",
                {File("NUL", "n"), File("DATA/con.txt", "c"), File("DATA\\", "folder"),
                 File("DATA/.", "folder"), File("after.txt", "a")});
    queue_ = {"SORVANTA08134.zip"};

    const auto outcomes = Run();

    EXPECT_FALSE(outcomes.at(0).complete);
    EXPECT_EQ(GameFolderContents(), (std::set<std::string>{"DATA\\", "after.txt"}));
    EXPECT_EQ(GameFolderContents(InGame("DATA")), std::set<std::string>{"keep.txt"});
}

// --- Messages and what window handlers may do meanwhile ----------------------------------------

TEST_F(ExtractionPassTest, MessagesAreDeliveredAfterEveryEvenEntry) {
    // Five entries with messages delivered after e0, e2 and e4, the zero-based even ones; the hook
    // records which files exist at each delivery.
    MakeArchive("SORVANTA08134.zip", {File("e0", "0"), File("e1", "1"), File("e2", "2"),
                                      File("e3", "3"), File("e4", "4")});
    queue_ = {"SORVANTA08134.zip"};
    std::vector<std::string> writtenAtDelivery;
    hooks_.deliverPendingMessages = [&] {
        std::string written;
        for (const char* e : {"e0", "e1", "e2", "e3", "e4"}) {
            if (Exists(e)) written += e;
        }
        writtenAtDelivery.push_back(written);
    };

    Run();

    EXPECT_EQ(writtenAtDelivery, (std::vector<std::string>{"e0", "e0e1e2", "e0e1e2e3e4"}));
}

// The hook queues the second archive only once the first has been taken off the queue and b.txt is
// absent, so it is added exactly once and the pass must look at the queue again before it ends.
TEST_F(ExtractionPassTest, NamesQueuedDuringDeliveryAreExtractedInTheSamePass) {
    MakeArchive("SORVANTA08134.zip", {File("a.txt", "a")});
    MakeArchive("SORVANTA08135.zip", {File("b.txt", "b")});
    queue_ = {"SORVANTA08134.zip"};
    hooks_.deliverPendingMessages = [&] {
        if (queue_.empty() && !Exists("b.txt")) queue_.push_back("SORVANTA08135.zip");
    };

    const auto outcomes = Run();

    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(Read("b.txt"), "b");
}

// A pass started from inside delivery returns nothing and deletes nothing, even an archive named
// in its plan; the outer pass delivers once per one-entry archive and still extracts both.
TEST_F(ExtractionPassTest, APassStartedDuringDeliveryDoesNothing) {
    MakeArchive("SORVANTA08134.zip", {File("a.txt", "a")});
    MakeArchive("SORVANTA08135.zip", {File("b.txt", "b")});
    queue_ = {"SORVANTA08134.zip", "SORVANTA08135.zip"};
    std::vector<std::size_t> nestedOutcomes;
    hooks_.deliverPendingMessages = [&] {
        nestedOutcomes.push_back(Run(true, {"SORVANTA08135.zip"}).size());
        EXPECT_TRUE(Exists("SORVANTA08135.zip"));
    };

    const auto outcomes = Run();

    EXPECT_EQ(nestedOutcomes, (std::vector<std::size_t>{0, 0}));
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(Read("b.txt"), "b");
}

// The plan handed to Run is the object the hook clears, so SORVANTA08135.zip, planned but never
// queued, is deleted only if the pass works from the plan as it stood when it started.
TEST_F(ExtractionPassTest, PlanChangedDuringDeliveryStillDeletesTheArchivesOfTheStart) {
    MakeArchive("SORVANTA08134.zip", {File("a.txt", "a")});
    Put("SORVANTA08135.zip", "downloaded but never queued");
    auto plan = std::make_unique<std::vector<std::string>>(
        std::vector<std::string>{"SORVANTA08134.zip", "SORVANTA08135.zip"});
    queue_ = {"SORVANTA08134.zip"};
    hooks_.deliverPendingMessages = [&] { plan->clear(); };

    Run(true, *plan);

    EXPECT_FALSE(Exists("SORVANTA08135.zip"));
}

}  // namespace
}  // namespace svt
