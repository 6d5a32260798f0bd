// The extraction pass on a volume that is really full: a 2 MB tmpfs mounted by the test fixture.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>

#include "archive/archive_extractor.h"
#include "archive/stage_sweep.h"
#include "workflow/extract_pass.h"
#include "framework/text.h"
#include "tests/archive/zip_builder.h"
#include "tests/support/test_support.h"

namespace svt {
namespace {

using test::File;

class SmallDiskTest : public ::testing::Test {
  protected:
    void SetUp() override {
        disk_ = test::BuildPath(L"tests\\archive\\small-disk");
        game_ = disk_ + L"\\game";
        test::RemoveTree(game_);
        ASSERT_TRUE(CreateDirectoryW(game_.c_str(), nullptr));
        wchar_t saved[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, saved);
        savedFolder_ = saved;
        ASSERT_TRUE(SetCurrentDirectoryW(game_.c_str()));
        hooks_.setStatus = [this](const std::string&) { ++statuses_; };
    }
    void TearDown() override {
        SetCurrentDirectoryW(savedFolder_.c_str());
        test::RemoveTree(game_);
        DeleteFileW(Filler().c_str());
    }

    std::wstring Filler() const { return disk_ + L"\\filler.bin"; }
    std::wstring InGame(const std::string& relative) const {
        return game_ + L"\\" + Widen(relative);
    }
    std::string Archive(const std::string& name, const std::vector<test::ZipItem>& items) const {
        const std::wstring path = scratch_ / Widen(name);
        EXPECT_TRUE(test::WriteZip(path, items));
        return Narrow(path);
    }

    // Fills the volume up to `leave` free bytes.
    void FillDisk(std::uint64_t leave) const {
        ULARGE_INTEGER available{};
        ASSERT_TRUE(GetDiskFreeSpaceExW(disk_.c_str(), &available, nullptr, nullptr));
        ASSERT_GT(available.QuadPart, leave);
        test::WriteFileBytes(Filler(), std::string(available.QuadPart - leave, 'f'));
    }

    std::set<std::string> GameFolderContents() const {
        std::set<std::string> names;
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((game_ + L"\\*").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) return names;
        do {
            const std::wstring name = data.cFileName;
            if (name != L"." && name != L"..") names.insert(Narrow(name));
        } while (FindNextFileW(find, &data));
        FindClose(find);
        return names;
    }

    std::vector<ArchiveOutcome> Run() { return ExtractPendingArchives(queue_, true, {}, hooks_); }

    test::TempDir scratch_;  // on the ordinary disk, where the archives are downloaded to
    std::wstring disk_;
    std::wstring game_;
    std::wstring savedFolder_;
    std::deque<std::string> queue_;
    ExtractionHooks hooks_;
    int statuses_ = 0;
};

// A 3 MB archive of zeros is a few kilobytes: only the central directory tells the room it takes.
TEST_F(SmallDiskTest, ArchivesThatDoNotFitUnpackedAreRefusedBeforeAnythingIsWritten) {
    test::WriteFileBytes(InGame("keep.txt"), "old");
    queue_ = {Archive("SORVANTA08134.zip", {File("keep.txt", "new")}),
              Archive("SORVANTA08135.zip", {File("big.bin", std::string(3 << 20, '\0'))})};

    const auto outcomes = Run();

    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_TRUE(outcomes[0].outOfSpace);
    EXPECT_FALSE(outcomes[0].complete);
    EXPECT_TRUE(outcomes[1].skipped);
    EXPECT_EQ(statuses_, 0);
    EXPECT_EQ(GameFolderContents(), std::set<std::string>{"keep.txt"});
    EXPECT_EQ(test::ReadFileBytes(InGame("keep.txt")), "old");
}

// The check passed, then the volume filled up (another program, a log): the write that fails
// for want of room is told apart from a damaged archive, and no file is left half written.
TEST_F(SmallDiskTest, VolumeFillingUpWhileWritingIsReportedOutOfSpace) {
    test::WriteFileBytes(InGame("keep.txt"), "old");
    queue_ = {Archive("SORVANTA08134.zip",
                      {File("big.bin", std::string(1 << 20, '\0')), File("keep.txt", "new")}),
              Archive("SORVANTA08135.zip", {File("later.txt", "later")})};
    hooks_.setStatus = [this](const std::string&) {
        if (statuses_++ == 0) FillDisk(256 << 10);
    };

    const auto outcomes = Run();

    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_TRUE(outcomes[0].outOfSpace);
    EXPECT_FALSE(outcomes[0].complete);
    EXPECT_TRUE(outcomes[1].skipped);
    EXPECT_EQ(GameFolderContents(), std::set<std::string>{"keep.txt"});
    EXPECT_EQ(test::ReadFileBytes(InGame("keep.txt")), "old");
}

// The volume fills up while several threads write one archive: all of them stop, the result
// says why, and what is left is whole files and the untouched old one, no stage file.
TEST_F(SmallDiskTest, VolumeFillingUpEndsEveryWorker) {
    test::WriteFileBytes(InGame("keep.txt"), "old");
    std::vector<test::ZipItem> items;
    std::string block(64 << 10, '\0');
    for (int i = 0; i < 48; ++i) {
        for (std::size_t at = 0; at < block.size(); ++at) {
            block[at] = static_cast<char>((at * 2654435761u + i * 40503u) >> 13);
        }
        items.push_back(File("DATA/f" + std::to_string(i) + ".bin", block));
    }
    items.push_back(File("keep.txt", "new"));
    const std::wstring archive = Widen(Archive("SORVANTA08134.zip", items));

    EXPECT_EQ(UnpackArchiveWith(4, archive, game_, {}), ArchiveResult::kOutOfSpace);

    EXPECT_EQ(test::ReadFileBytes(InGame("keep.txt")), "old");
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((game_ + L"\\DATA\\*").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    std::size_t written = 0;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        if (IsStageFileName(name)) {
            ADD_FAILURE() << "stage file left: " << Narrow(name);
            continue;
        }
        const int i = std::stoi(Narrow(name.substr(1)));
        const std::string bytes = test::ReadFileBytes(InGame("DATA\\" + Narrow(name)));
        EXPECT_TRUE(bytes == items[i].data) << Narrow(name) << " is not whole";
        ++written;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    EXPECT_LT(written, 32u);
}

}  // namespace
}  // namespace svt
