// Unpacking one archive on several threads: what lands on disk is what one thread would write.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "archive/archive_extractor.h"
#include "archive/stage_sweep.h"
#include "framework/text.h"
#include "tests/archive/zip_builder.h"
#include "tests/support/test_support.h"

namespace svt {
namespace {

using test::File;

// Bytes that deflate hardly shrinks, so that an entry of them takes a while to write.
std::string Noise(std::size_t size, std::uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

// The files below a folder by path relative to it, with their contents.
std::map<std::string, std::string> Files(const std::wstring& folder,
                                         const std::string& prefix = "") {
    std::map<std::string, std::string> files;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return files;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            files.merge(Files(path, prefix + Narrow(name) + "\\"));
        } else {
            files[prefix + Narrow(name)] = test::ReadFileBytes(path);
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return files;
}

std::vector<std::string> StageFilesIn(const std::map<std::string, std::string>& files) {
    std::vector<std::string> stages;
    for (const auto& [path, bytes] : files) {
        const std::string name = path.substr(path.find_last_of('\\') + 1);
        if (IsStageFileName(Widen(name))) stages.push_back(path);
    }
    return stages;
}

// Many small entries in a few folders: what a patch mostly is.
std::vector<test::ZipItem> SmallEntries(int count, const std::string& folder = "DATA") {
    std::vector<test::ZipItem> items;
    for (int i = 0; i < count; ++i) {
        items.push_back(
            File(folder + "/" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".dat",
                 "entry " + std::to_string(i) + std::string(i % 50, 'x')));
    }
    return items;
}

class ParallelUnpackTest : public ::testing::TestWithParam<std::size_t> {
  protected:
    void SetUp() override {
        root_ = scratch_ / L"game";
        ASSERT_TRUE(CreateDirectoryW(root_.c_str(), nullptr));
        archive_ = scratch_ / L"patch.zip";
    }

    ArchiveResult Unpack(const EntryTick& tick = {}, const ProgressTick& progress = {},
                         const StopFlag* stop = nullptr) {
        return UnpackArchiveWith(GetParam(), archive_, root_, tick, progress, stop);
    }

    // Every file present holds the bytes of the entry that names it: none is half written.
    void ExpectOnlyWholeFiles(const std::vector<test::ZipItem>& items) {
        std::map<std::string, std::string> expected;
        for (const test::ZipItem& item : items) {
            std::string path = item.name;
            for (char& c : path) c = c == '/' ? '\\' : c;
            expected[path] = item.data;
        }
        for (const auto& [path, bytes] : Files(root_)) {
            const auto entry = expected.find(path);
            if (entry == expected.end()) continue;  // checked by the caller
            EXPECT_TRUE(bytes == entry->second) << path << " is not whole";
        }
    }

    test::TempDir scratch_;
    std::wstring root_;
    std::wstring archive_;
};

// An entry naming the same file as an earlier one (in any case) is written after it, however
// long the earlier one takes: the archive's last word on a file is what stays.
TEST_P(ParallelUnpackTest, EntriesNamingTheSameFileAreWrittenInArchiveOrder) {
    std::vector<test::ZipItem> items;
    for (int round = 0; round < 5; ++round) {
        for (test::ZipItem& item : SmallEntries(20, "R" + std::to_string(round))) {
            items.push_back(std::move(item));
        }
        // A slow entry, and right behind it a quick one for the same file.
        items.push_back(File(round % 2 ? "data/same.bin" : "Data/Same.bin", Noise(2 << 20, round)));
        items.push_back(File(round % 2 ? "DATA/SAME.BIN" : "data/same.BIN",
                             "version " + std::to_string(round)));
    }
    ASSERT_TRUE(test::WriteZip(archive_, items));

    EXPECT_EQ(Unpack(), ArchiveResult::kComplete);

    const std::string last = test::ReadFileBytes(root_ + L"\\data\\same.bin");
    EXPECT_TRUE(last == "version 4") << "it holds " << last.size() << " other bytes";
    const std::map<std::string, std::string> files = Files(root_);
    EXPECT_EQ(files.size(), items.size() - 9);  // ten entries for one file
    EXPECT_TRUE(StageFilesIn(files).empty());
}

// A damaged entry among many is left out and nothing else: the others are written, an existing
// file it would have replaced keeps its bytes, a new file it would have made is not there. The
// callbacks run on the calling thread and count every entry.
TEST_P(ParallelUnpackTest, DamagedEntriesAreLeftOutAndTheRestIsWritten) {
    test::WriteFileBytes(root_ + L"\\keep.bin", "good old bytes");
    std::vector<test::ZipItem> items = SmallEntries(120);
    test::ZipItem wrongCrc = File("keep.bin", Noise(1 << 20, 7));
    wrongCrc.claimedCrc = 0x12345678;
    test::ZipItem shortData = File("DATA/new.bin", Noise(1 << 20, 8));
    shortData.claimedSize = (1 << 20) + 1;
    test::ZipItem wrongCrcNew = File("DATA/3/new.bin", Noise(300000, 9));
    wrongCrcNew.claimedCrc = 0x0BADF00D;
    items.insert(items.begin() + 10, wrongCrc);
    items.insert(items.begin() + 60, shortData);
    items.push_back(wrongCrcNew);
    ASSERT_TRUE(test::WriteZip(archive_, items));
    const DWORD caller = GetCurrentThreadId();
    std::size_t ticks = 0;
    std::size_t otherThreads = 0;
    ExtractProgress last;

    const ArchiveResult result = Unpack(
        [&] {
            ++ticks;
            if (GetCurrentThreadId() != caller) ++otherThreads;
        },
        [&](const ExtractProgress& progress) {
            if (GetCurrentThreadId() != caller) ++otherThreads;
            last = progress;
        });

    EXPECT_EQ(result, ArchiveResult::kIncomplete);
    EXPECT_EQ(test::ReadFileBytes(root_ + L"\\keep.bin"), "good old bytes");
    const std::map<std::string, std::string> files = Files(root_);
    EXPECT_EQ(files.count("DATA\\new.bin"), 0u);
    EXPECT_EQ(files.count("DATA\\3\\new.bin"), 0u);
    EXPECT_EQ(files.size(), 121u);  // the 120 small ones and the old keep.bin
    EXPECT_TRUE(StageFilesIn(files).empty());
    ExpectOnlyWholeFiles(SmallEntries(120));
    EXPECT_EQ(otherThreads, 0u);
    EXPECT_EQ(ticks, (items.size() + 1) / 2);
    EXPECT_EQ(last.entriesDone, items.size());
    EXPECT_EQ(last.bytesDone, last.byteCount);
}

// A stop while many entries are being written: the result says so, every file present is whole,
// no stage file is left, nothing near the end of the archive was begun.
TEST_P(ParallelUnpackTest, StopLeavesOnlyWholeEntries) {
    test::WriteFileBytes(root_ + L"\\keep.bin", "good old bytes");
    test::WriteFileBytes(root_ + L"\\big.bin", "good old bytes");
    // Likely still being written when the stop comes: then given up, or else finished whole.
    std::vector<test::ZipItem> items = {File("big.bin", Noise(6 << 20, 5))};
    for (int i = 0; i < 300; ++i) {
        items.push_back(File("DATA/" + std::to_string(i % 9) + "/f" + std::to_string(i) + ".bin",
                             Noise(i % 10 == 0 ? 400000 : 3000, i)));
    }
    const std::vector<test::ZipItem> first300(items.begin() + 1, items.end());
    items.push_back(File("keep.bin", "new bytes"));
    ASSERT_TRUE(test::WriteZip(archive_, items));
    StopFlag stop{false};

    const ArchiveResult result = Unpack(
        {},
        [&](const ExtractProgress& progress) {
            if (progress.entriesDone >= 20) stop = true;
        },
        &stop);

    EXPECT_EQ(result, ArchiveResult::kStopped);
    const std::map<std::string, std::string> files = Files(root_);
    EXPECT_GE(files.size(), 21u);
    EXPECT_LT(files.size(), 60u);
    EXPECT_EQ(files.at("keep.bin"), "good old bytes");
    EXPECT_TRUE(files.at("big.bin") == "good old bytes" || files.at("big.bin") == items[0].data)
        << "big.bin holds " << files.at("big.bin").size() << " other bytes";
    EXPECT_TRUE(StageFilesIn(files).empty());
    ExpectOnlyWholeFiles(first300);
}

INSTANTIATE_TEST_SUITE_P(Workers, ParallelUnpackTest, ::testing::Values(0, 2, 4),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return info.param == 0 ? std::string("CallingThreadAlone")
                                                    : std::to_string(info.param) + "Threads";
                         });

// One writer: the calling thread takes every entry through the pool's queue by itself, counting
// and stopping as it goes.
INSTANTIATE_TEST_SUITE_P(OneWorker, ParallelUnpackTest, ::testing::Values(1),
                         [](const ::testing::TestParamInfo<std::size_t>&) {
                             return std::string("CallingThreadThroughTheQueue");
                         });

// The count UnpackArchive picks itself: the same end state.
TEST(UnpackArchiveTest, ManyEntriesComeOutAsOneThreadWritesThem) {
    test::TempDir scratch;
    const std::wstring archive = scratch / L"patch.zip";
    std::vector<test::ZipItem> items = SmallEntries(200);
    items.push_back(File("DATA/1/f1.dat", "replaced later in the archive"));
    ASSERT_TRUE(test::WriteZip(archive, items));
    CreateDirectoryW((scratch / L"one").c_str(), nullptr);
    CreateDirectoryW((scratch / L"pool").c_str(), nullptr);

    EXPECT_EQ(UnpackArchiveWith(0, archive, scratch / L"one", {}), ArchiveResult::kComplete);
    EXPECT_EQ(UnpackArchive(archive, scratch / L"pool", {}), ArchiveResult::kComplete);

    const std::map<std::string, std::string> one = Files(scratch / L"one");
    EXPECT_EQ(one.size(), 200u);
    EXPECT_EQ(one.at("DATA\\1\\f1.dat"), "replaced later in the archive");
    EXPECT_TRUE(Files(scratch / L"pool") == one);
}

}  // namespace
}  // namespace svt
