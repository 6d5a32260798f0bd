/*
 * Tests the zip unpacking calls on archives built on the fly with test::WriteZip. ExtractArchive
 * takes std::string paths and answers complete or not. UnpackArchive takes wide paths and a
 * StopFlag and answers an ArchiveResult. UnpackedArchiveSize reads entry sizes without unpacking.
 * Each case gets a fresh scratch folder holding an empty "dest", so no case sees another's files.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <thread>

#include "archive/archive_extractor.h"
#include "archive/stage_sweep.h"
#include "archive/unpacked_size.h"
#include "framework/text.h"
#include "tests/archive/zip_builder.h"
#include "tests/support/test_support.h"

namespace svt {
namespace {

using test::File;

class ExtractArchiveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dest_ = scratch_ / L"dest";
        ASSERT_TRUE(CreateDirectoryW(dest_.c_str(), nullptr));
    }
    // ExtractArchive and the narrow UnpackedArchiveSize overload take std::string paths; this
    // converts the fixture's wide ones.
    std::string Utf8(const std::wstring& path) const { return Narrow(path); }

    test::TempDir scratch_;
    std::wstring dest_;
};

TEST_F(ExtractArchiveTest, WritesEveryEntryBelowTheGivenFolder) {
    const std::wstring archive = scratch_ / L"patcher.zip";
    test::ZipItem skin = File("skin/기본.png", "png");
    // Marks the entry name as UTF-8, so it is unpacked to the same two Hangul characters, escaped
    // in the check below.
    skin.utf8Name = true;
    ASSERT_TRUE(test::WriteZip(archive, {File("patcher.exe", "new patcher"), skin}));
    int ticks = 0;

    EXPECT_TRUE(ExtractArchive(Utf8(archive), Utf8(dest_), [&] { ++ticks; }));

    EXPECT_EQ(test::ReadFileBytes(dest_ + L"\\patcher.exe"), "new patcher");
    EXPECT_EQ(test::ReadFileBytes(dest_ + L"\\skin\\\uAE30\uBCF8.png"), "png");
    // The callback ran once for this two-entry archive.
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(test::FileExists(archive));  // removing it is the caller's business
}

// 22 bytes, the end record alone: the publishing tool's archive of a step without files.
TEST_F(ExtractArchiveTest, ArchiveWithoutEntriesIsComplete) {
    const std::wstring archive = scratch_ / L"empty.zip";
    ASSERT_TRUE(test::WriteZip(archive, {}));
    ASSERT_EQ(test::ReadFileBytes(archive).size(), 22u);
    EXPECT_TRUE(ExtractArchive(Utf8(archive), Utf8(dest_)));
}

TEST_F(ExtractArchiveTest, RelativeFolderIsTakenFromTheCurrentDirectory) {
    const std::wstring archive = scratch_ / L"patcher.zip";
    ASSERT_TRUE(test::WriteZip(archive, {File("patcher.exe", "new patcher")}));
    wchar_t saved[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, saved);
    ASSERT_TRUE(SetCurrentDirectoryW(scratch_.path().c_str()));

    const bool complete = ExtractArchive("patcher.zip", "dest");
    // Put back at once, so the process no longer stands in scratch_ when the fixture removes that
    // folder.
    SetCurrentDirectoryW(saved);

    EXPECT_TRUE(complete);
    EXPECT_EQ(test::ReadFileBytes(dest_ + L"\\patcher.exe"), "new patcher");
}

TEST_F(ExtractArchiveTest, ReportsAnEntryLeftOutAndAnArchiveThatDoesNotOpen) {
    const std::wstring archive = scratch_ / L"patcher.zip";
    // "../outside.exe" would land in scratch_, beside dest_. It is left out, the next entry is
    // still written, and the result is false.
    ASSERT_TRUE(test::WriteZip(archive, {File("../outside.exe", "x"), File("patcher.exe", "p")}));

    EXPECT_FALSE(ExtractArchive(Utf8(archive), Utf8(dest_)));
    EXPECT_EQ(test::ReadFileBytes(dest_ + L"\\patcher.exe"), "p");
    EXPECT_FALSE(test::FileExists(scratch_ / L"outside.exe"));

    // The same path now holds bytes that are no archive, and a path with no file fails too.
    test::WriteFileBytes(archive, "not a zip archive");
    EXPECT_FALSE(ExtractArchive(Utf8(archive), Utf8(dest_)));
    EXPECT_FALSE(ExtractArchive(Utf8(scratch_ / L"missing.zip"), Utf8(dest_)));
}

TEST_F(ExtractArchiveTest, LargeEntryIsStreamedIntact) {
    // 12 MB plus 7 bytes, from a linear congruential sequence. About one byte in seven is a high
    // byte of x, the rest one of 'a' to 'd'.
    std::string big(12 * 1024 * 1024 + 7, '\0');
    std::uint32_t x = 12345;
    for (char& c : big) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>((x >> 16) % 7 == 0 ? x >> 24 : 'a' + (x >> 20) % 4);
    }
    const std::wstring archive = scratch_ / L"big.zip";
    ASSERT_TRUE(test::WriteZip(archive, {File("big.bin", big)}));

    EXPECT_TRUE(ExtractArchive(Utf8(archive), Utf8(dest_)));
    // EXPECT_TRUE rather than EXPECT_EQ, so a failure does not print both 12 MB strings.
    EXPECT_TRUE(test::ReadFileBytes(dest_ + L"\\big.bin") == big);
}

// What the disk-space check holds against the free space: the sizes once unpacked, folders aside.
// A stop asked for while unpacking ends it at an entry boundary: what was written is whole, nothing
// after it is begun, and the result is not taken for a complete archive.
TEST_F(ExtractArchiveTest, StopEndsTheUnpackingBetweenEntries) {
    const std::wstring archive = scratch_ / L"three.zip";
    ASSERT_TRUE(test::WriteZip(
        archive, {File("a.txt", "first"), File("b.txt", "second"), File("c.txt", "third")}));
    StopFlag stop{false};

    // The callback raises the stop, so it is seen after "a.txt"; "b.txt" and "c.txt" are never
    // begun.
    const ArchiveResult result = UnpackArchive(
        archive, dest_, [&] { stop = true; }, {}, &stop);

    EXPECT_EQ(result, ArchiveResult::kStopped);
    EXPECT_EQ(test::ReadFileBytes(dest_ + L"\\a.txt"), "first");
    EXPECT_FALSE(test::FileExists(dest_ + L"\\b.txt"));
    EXPECT_FALSE(test::FileExists(dest_ + L"\\c.txt"));

    // A flag already raised before the call: nothing is written into the new folder.
    stop = true;
    EXPECT_EQ(UnpackArchive(archive, scratch_ / L"none", {}, {}, &stop), ArchiveResult::kStopped);
    EXPECT_FALSE(test::FileExists(scratch_ / L"none\\a.txt"));
}

// An archive of one large entry has no pool to end: the stop is heard between the entry's
// pieces, and the file it was to replace stays as it was.
TEST_F(ExtractArchiveTest, StopEndsTheOnlyEntryOfAnArchiveBetweenItsPieces) {
    std::string big(96 * 1024 * 1024, '\0');
    // 96 MB whose letter changes every 4096 bytes.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + (i / 4096) % 26);
    const std::wstring archive = scratch_ / L"one.zip";
    ASSERT_TRUE(test::WriteZip(archive, {File("world.pak", big)}));
    // Frees the 96 MB before unpacking.
    big.clear();
    test::WriteFileBytes(dest_ + L"\\world.pak", "old world");
    StopFlag stop{false};
    std::atomic<bool> done{false};
    // Set from another thread as soon as the entry's stage file stands: its pieces are under way.
    std::thread stopper([&] {
        // Polls dest_ for a stage file name; done ends the loop if the unpacking finishes before
        // one shows.
        while (!done && !stop) {
            for (const std::wstring& name : test::FolderEntries(dest_))
                if (IsStageFileName(name)) stop = true;
            Sleep(1);
        }
    });

    const ArchiveResult result = UnpackArchive(archive, dest_, {}, {}, &stop);
    done = true;
    stopper.join();

    EXPECT_EQ(result, ArchiveResult::kStopped);
    const std::string target = test::ReadFileBytes(dest_ + L"\\world.pak");
    EXPECT_TRUE(target == "old world") << "world.pak holds " << target.size() << " other bytes";
    // The stage file is gone too: only the old target remains.
    EXPECT_EQ(test::FolderEntries(dest_), std::vector<std::wstring>{L"world.pak"});
}

TEST_F(ExtractArchiveTest, UnpackedSizeSumsTheFileEntriesOfTheDirectory) {
    const std::wstring archive = scratch_ / L"many.zip";
    // Two files of 2,000,000 and 10 bytes plus a folder entry, which adds nothing: 2,000,010.
    ASSERT_TRUE(test::WriteZip(archive, {File("a.bin", std::string(2'000'000, '\0')),
                                         test::Directory("folder/"), File("b.txt", "0123456789")}));
    test::WriteFileBytes(scratch_ / L"page.zip", "<html>not found</html>");

    // The zeros compress, so the archive is far smaller than the sum: the size comes from the
    // entries.
    EXPECT_LT(test::ReadFileBytes(archive).size(), 100'000u);
    EXPECT_EQ(UnpackedArchiveSize(archive), 2'000'010u);
    EXPECT_EQ(UnpackedArchiveSize(Utf8(archive)), 2'000'010u);
    // An HTML page named .zip and a missing file both give nullopt, not zero.
    EXPECT_EQ(UnpackedArchiveSize(scratch_ / L"page.zip"), std::nullopt);
    EXPECT_EQ(UnpackedArchiveSize(scratch_ / L"missing.zip"), std::nullopt);
}

}  // namespace
}  // namespace svt
