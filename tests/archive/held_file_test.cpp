// An entry whose target another program holds open (the running game, a virus scan): the
// replace is tried again for a few seconds; a file that stays held ends the archive as held,
// named, with the file left as it was. The hold is a real open without sharing.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "archive/archive_extractor.h"
#include "archive/held_file.h"
#include "archive/stage_sweep.h"
#include "tests/archive/zip_builder.h"
#include "tests/support/test_support.h"

namespace svt {
namespace {

using test::File;

// Whether a stage file of this process stands in `folder`: the entry's bytes are there and its
// replace of the target is being tried.
bool StageWaits(const std::wstring& folder) {
    for (const std::wstring& name : test::FolderEntries(folder))
        if (IsStageFileName(name)) return true;
    return false;
}

// The target opened the way a running game keeps its data: no sharing at all.
class Hold {
  public:
    explicit Hold(const std::wstring& path)
        : file_(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~Hold() { Release(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    bool ok() const { return file_ != INVALID_HANDLE_VALUE; }
    void Release() {
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
    }

  private:
    HANDLE file_;
};

struct HeldCase {
    const char* name;
    std::size_t workers;
    bool releasedDuringRetry;
};
void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class HeldFileTest : public ::testing::TestWithParam<HeldCase> {
  protected:
    void SetUp() override {
        root_ = scratch_ / L"game";
        ASSERT_TRUE(CreateDirectoryW(root_.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((root_ + L"\\DATA").c_str(), nullptr));
        archive_ = scratch_ / L"patch.zip";
    }

    test::TempDir scratch_;
    std::wstring root_;
    std::wstring archive_;
};

TEST_P(HeldFileTest, IsWaitedForAndNamedWhenItStaysHeld) {
    const HeldCase& c = GetParam();
    const std::wstring held = root_ + L"\\DATA\\world.pak";
    test::WriteFileBytes(held, "old world");
    ASSERT_TRUE(test::WriteZip(
        archive_, {File("a.txt", "a"), File("DATA/world.pak", "new world"), File("z.txt", "z")}));
    Hold hold(held);
    ASSERT_TRUE(hold.ok());
    // Released once the entry waits for it: its stage is written and the replace is being tried.
    std::atomic<bool> done{false};
    std::thread releaser([&] {
        if (!c.releasedDuringRetry) return;
        while (!done && !StageWaits(root_)) Sleep(1);
        Sleep(150);
        hold.Release();
    });
    UnpackReport report;

    const ArchiveResult result =
        UnpackArchiveWith(c.workers, archive_, root_, {}, {}, nullptr, &report);
    done = true;
    releaser.join();

    EXPECT_EQ(test::ReadFileBytes(root_ + L"\\a.txt"), "a");
    EXPECT_FALSE(StageWaits(root_));
    if (c.releasedDuringRetry) {
        EXPECT_EQ(result, ArchiveResult::kComplete);
        EXPECT_EQ(test::ReadFileBytes(held), "new world");
        EXPECT_EQ(test::ReadFileBytes(root_ + L"\\z.txt"), "z");
        EXPECT_TRUE(report.faults.empty());
        return;
    }
    EXPECT_EQ(result, ArchiveResult::kHeld);
    RecordProperty("held_error", static_cast<int>(report.heldError));
    hold.Release();
    EXPECT_EQ(test::ReadFileBytes(held), "old world");
    EXPECT_EQ(report.heldFile, held);
    EXPECT_NE(report.heldError, 0u);
    ASSERT_EQ(report.faults.size(), 1u);
    EXPECT_EQ(report.faults[0].entry, "DATA/world.pak");
    EXPECT_EQ(report.faults[0].error, report.heldError);
    // One writer ends the archive there; on a pool the entries after it may be under way.
    if (c.workers == 0) {
        EXPECT_FALSE(test::FileExists(root_ + L"\\z.txt"));
    }
}

INSTANTIATE_TEST_SUITE_P(Holds, HeldFileTest,
                         ::testing::Values(HeldCase{"ReleasedDuringTheRetry", 0, true},
                                           HeldCase{"StaysHeld", 0, false},
                                           HeldCase{"ReleasedDuringTheRetryOnAPool", 2, true},
                                           HeldCase{"StaysHeldOnAPool", 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The archive itself held (a virus scan of the download): waited for too, then named.
TEST(HeldArchiveTest, IsWaitedForAndNamedWhenItStaysHeld) {
    for (const bool released : {true, false}) {
        SCOPED_TRACE(released ? "released during the retry" : "stays held");
        test::TempDir scratch;
        const std::wstring root = scratch / L"game";
        ASSERT_TRUE(CreateDirectoryW(root.c_str(), nullptr));
        const std::wstring archive = scratch / L"patch.zip";
        ASSERT_TRUE(test::WriteZip(archive, {File("a.txt", "a")}));
        Hold hold(archive);
        ASSERT_TRUE(hold.ok());
        std::thread releaser([&] {
            if (!released) return;
            Sleep(150);
            hold.Release();
        });
        UnpackReport report;

        const ArchiveResult result = UnpackArchive(archive, root, {}, {}, nullptr, &report);
        releaser.join();

        if (released) {
            EXPECT_EQ(result, ArchiveResult::kComplete);
            EXPECT_EQ(test::ReadFileBytes(root + L"\\a.txt"), "a");
        } else {
            EXPECT_EQ(result, ArchiveResult::kHeld);
            EXPECT_EQ(report.heldFile, archive);
            EXPECT_FALSE(test::FileExists(root + L"\\a.txt"));
        }
    }
    test::TempDir scratch;
    test::WriteFileBytes(scratch / L"page.zip", "<html>not found</html>");
    EXPECT_EQ(UnpackArchive(scratch / L"page.zip", scratch.path(), {}), ArchiveResult::kIncomplete);
}

// A close during the retry's pauses does not wait for the few seconds.
TEST(HeldFileRetryTest, StopEndsThePauseAndTheFileStaysAsItWas) {
    test::TempDir scratch;
    const std::wstring root = scratch / L"game";
    ASSERT_TRUE(CreateDirectoryW(root.c_str(), nullptr));
    test::WriteFileBytes(root + L"\\world.pak", "old world");
    const std::wstring archive = scratch / L"patch.zip";
    ASSERT_TRUE(test::WriteZip(archive, {File("world.pak", "new world")}));
    Hold hold(root + L"\\world.pak");
    ASSERT_TRUE(hold.ok());
    StopFlag stop{false};
    std::atomic<bool> done{false};
    std::thread stopper([&] {
        while (!done && !StageWaits(root)) Sleep(1);
        stop = true;
    });

    const ArchiveResult result = UnpackArchive(archive, root, {}, {}, &stop);
    done = true;
    stopper.join();

    EXPECT_EQ(result, ArchiveResult::kStopped);
    hold.Release();
    EXPECT_EQ(test::ReadFileBytes(root + L"\\world.pak"), "old world");
    EXPECT_FALSE(StageWaits(root));
}

// Only a hold counts as one: a replace refused for another reason is not waited for.
TEST(HeldFileRetryTest, TellsAHoldFromOtherRefusals) {
    test::TempDir scratch;
    const std::wstring path = scratch / L"file.bin";
    test::WriteFileBytes(path, "x");
    EXPECT_FALSE(IsHeldByAnother(path, ERROR_ACCESS_DENIED));
    EXPECT_FALSE(IsHeldByAnother(path, ERROR_PATH_NOT_FOUND));
    EXPECT_TRUE(IsHeldByAnother(path, ERROR_SHARING_VIOLATION));
    Hold hold(path);
    ASSERT_TRUE(hold.ok());
    EXPECT_TRUE(IsHeldByAnother(path, ERROR_ACCESS_DENIED));
}

}  // namespace
}  // namespace svt
