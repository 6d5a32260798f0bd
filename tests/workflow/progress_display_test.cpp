#include <gtest/gtest.h>

#include "workflow/progress_display.h"

namespace svt {
namespace {

struct SizeCase {
    std::uint32_t bytes;
    const char* text;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.bytes; }

class FormatSizeTest : public ::testing::TestWithParam<SizeCase> {};
TEST_P(FormatSizeTest, Formats) { EXPECT_EQ(FormatSize(GetParam().bytes), GetParam().text); }
INSTANTIATE_TEST_SUITE_P(Cases, FormatSizeTest,
                         ::testing::Values(SizeCase{0, "0 Byte"}, SizeCase{1023, "1023 Byte"},
                                           SizeCase{1024, "1 KB"}, SizeCase{1048575, "1023 KB"},
                                           SizeCase{1048576, "1 MB"}, SizeCase{3000000, "2 MB"},
                                           SizeCase{1073741824, "1 GB"},
                                           SizeCase{4294967295u, "3 GB"}),
                         [](const auto& info) { return std::to_string(info.param.bytes); });

TEST(ProgressDisplayTest, SmallRunCountsInBytes) {
    ProgressDisplay d;
    d.DownloadStart(500, 1, 1);
    EXPECT_EQ(d.overallBar.upper, 500);
    d.Progress(250, d.startTick + 10);
    EXPECT_EQ(d.texts.percent, "50%");
    EXPECT_EQ(d.texts.counter, "250 Byte / 500 Byte");
    EXPECT_EQ(d.overallBar.position, 250);
    // Less than a second in: no estimate yet.
    EXPECT_EQ(d.texts.timeLabel, "");
    EXPECT_EQ(d.texts.timeText, "");
}

TEST(ProgressDisplayTest, LargeRunCountsInKibibytes) {
    ProgressDisplay d;
    d.DownloadStart(3000000, 2, 2);
    EXPECT_EQ(d.overallBar.upper, 2929);
    EXPECT_EQ(d.texts.counter, " 2 /  2");
    d.Progress(1500000, 0);
    EXPECT_EQ(d.overallBar.position, 1464);
    EXPECT_EQ(d.texts.percent, "49%");
    EXPECT_EQ(d.texts.counter, "1 MB / 2 MB");
}

TEST(ProgressDisplayTest, ScalingStartsAboveOneMebibyte) {
    ProgressDisplay d;
    d.DownloadStart(1048576, 1, 1);
    EXPECT_EQ(d.overallBar.upper, 1048576);
    d.DownloadStart(1048577, 1, 1);
    EXPECT_EQ(d.overallBar.upper, 1024);
}

TEST(ProgressDisplayTest, PercentIsPaddedAndCappedAt100) {
    ProgressDisplay d;
    d.DownloadStart(100, 1, 1);
    d.Progress(7, 0);
    EXPECT_EQ(d.texts.percent, " 7%");
    d.Progress(200, 0);  // a server that sends more than it announced
    EXPECT_EQ(d.texts.percent, "100%");
    EXPECT_EQ(d.texts.timeText, "");
}

TEST(ProgressDisplayTest, RemainingTimeFromTheRateSinceTheStartTick) {
    struct Case {
        std::uint32_t left;
        const char* text;
    };
    for (const Case c : {Case{7250000, "01:12"}, Case{700000000, "116:40"}}) {
        ProgressDisplay d;
        d.DownloadStart(100000 + c.left, 1, 1);
        d.startTick = 0xFFFFFF00u;  // the tick count wraps; the difference still counts
        d.Progress(100000, d.startTick + 1000);
        EXPECT_EQ(d.texts.timeLabel, "예상시간");
        EXPECT_EQ(d.texts.timeText, c.text);
    }
}

TEST(ProgressDisplayTest, FileStartAdvancesTheCounterAndResetsTheFileBar) {
    ProgressDisplay d;
    d.RunStart();
    d.FileStart(4096, 3);
    EXPECT_EQ(d.texts.counter, " 1 /  3");
    EXPECT_EQ(d.fileBar.upper, 4096);
    d.Progress(1000, 0);
    d.FileStart(10, 3);
    EXPECT_EQ(d.texts.counter, " 2 /  3");
    EXPECT_EQ(d.fileBar.position, 0);
    EXPECT_EQ(d.fileBytes, 0u);
}

TEST(ProgressDisplayTest, RepairStartShowsTheTotalInBytes) {
    ProgressDisplay d;
    d.RepairStart(12345);
    EXPECT_EQ(d.texts.counter, "0 / 12345");
}

TEST(DiskSpaceTest, NeedsMoreThanThreeTimesTheTotalIn64Bits) {
    const std::uint64_t gib = 1ull << 30;
    EXPECT_FALSE(HasEnoughSpace(3 * gib, 1u << 30));
    EXPECT_TRUE(HasEnoughSpace(3 * gib + 1, 1u << 30));
    EXPECT_FALSE(HasEnoughSpace(6 * gib, 2u << 30));
    EXPECT_TRUE(HasEnoughSpace(6 * gib + 1, 2u << 30));
}

// --- Applying the archives ------------------------------------------------------------------

struct ApplyStep {
    int archive;  // 1-based; 0: no archive begun yet
    std::uint64_t done;
    std::uint64_t count;
    int file;  // bar positions out of 1000
    int overall;
    const char* percent;
    const char* counter;
};
void PrintTo(const ApplyStep& s, std::ostream* os) {
    *os << "archive " << s.archive << ", " << s.done << " of " << s.count;
}

class ApplyProgressTest : public ::testing::TestWithParam<ApplyStep> {};

// Two archives of a pass, each an equal share of the overall bar.
TEST_P(ApplyProgressTest, BarsAndTextsFollowTheEntries) {
    ProgressDisplay d;
    d.ApplyStart(2);
    for (int i = 0; i < GetParam().archive; ++i) d.ApplyNextArchive();
    d.ApplyProgress(GetParam().done, GetParam().count);
    EXPECT_EQ(d.fileBar.upper, 1000);
    EXPECT_EQ(d.overallBar.upper, 1000);
    EXPECT_EQ(d.fileBar.position, GetParam().file);
    EXPECT_EQ(d.overallBar.position, GetParam().overall);
    EXPECT_EQ(d.texts.percent, GetParam().percent);
    EXPECT_EQ(d.texts.counter, GetParam().counter);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ApplyProgressTest,
    ::testing::Values(ApplyStep{1, 1, 70000, 0, 0, " 0%", "1 / 70000"},
                      ApplyStep{1, 35000, 70000, 500, 250, "25%", "35000 / 70000"},
                      ApplyStep{1, 70000, 70000, 1000, 500, "50%", "70000 / 70000"},
                      ApplyStep{2, 1, 4, 250, 625, "62%", "1 / 4"},
                      ApplyStep{2, 4, 4, 1000, 1000, "100%", "4 / 4"},
                      // Opened without entries: nothing left to apply of it.
                      ApplyStep{2, 0, 0, 1000, 1000, "100%", "0 / 0"},
                      // More reported than the archive holds.
                      ApplyStep{2, 9, 4, 1000, 1000, "100%", "4 / 4"},
                      // A third archive queued while the pass ran: the bars never overflow.
                      ApplyStep{3, 2, 2, 1000, 1000, "100%", "2 / 2"}));

TEST(ProgressDisplayTest, ApplyingRisesEntryByEntryToFullAndMovesSeldom) {
    ProgressDisplay d;
    d.ApplyStart(3);
    int last = -1;
    int moves = 0;
    for (const std::uint64_t count : {70000u, 3u, 1u}) {
        d.ApplyNextArchive();
        for (std::uint64_t done = 1; done <= count; ++done) {
            if (d.ApplyProgress(done, count)) ++moves;
            ASSERT_GE(d.overallBar.position, last);
            last = d.overallBar.position;
        }
    }
    EXPECT_EQ(last, 1000);
    EXPECT_EQ(d.texts.percent, "100%");
    // A repaint per percent of each bar and one at each archive's end, not one per entry.
    EXPECT_LE(moves, 310);
}

TEST(ProgressDisplayTest, ApplyStartClearsTheDownloadsTexts) {
    ProgressDisplay d;
    d.DownloadStart(100, 1, 1);
    d.Progress(100, 5000);
    d.ApplyStart(1);
    EXPECT_EQ(d.texts.percent, " 0%");
    EXPECT_EQ(d.overallBar.position, 0);
    EXPECT_EQ(d.texts.counter, "");
    EXPECT_EQ(d.texts.timeText, "");
}

}  // namespace
}  // namespace svt

namespace svt {
namespace {

// Bytes kept from an earlier run fill both bars at once, but the estimate comes from the bytes
// that travel: 1000 bytes a second with 5000 to go is five seconds, however much was kept.
TEST(ProgressDisplayTest, KeptBytesAreDoneButDoNotSpeedUpTheEstimate) {
    ProgressDisplay d;
    d.DownloadStart(10000, 2, 2);
    d.FileStart(6000, 2);
    d.CountKept(4000);
    EXPECT_EQ(d.fileBar.position, 4000);
    EXPECT_EQ(d.overallBar.position, 4000);
    EXPECT_EQ(d.texts.percent, "40%");
    d.Progress(1000, d.startTick + 1000);
    EXPECT_EQ(d.fileBar.position, 5000);
    EXPECT_EQ(d.overallBar.position, 5000);
    EXPECT_EQ(d.texts.timeText, "00:05");
}

// A file fetched once more (its first copy was refused) gives back what it counted, and a kept
// whole file counts as one of the run's files, done.
TEST(ProgressDisplayTest, FileFetchedAgainAndKeptFileCountRight) {
    ProgressDisplay d;
    d.DownloadStart(1000, 2, 2);
    d.FileKept(400, 2);
    EXPECT_EQ(d.overallBar.position, 400);
    d.FileStart(600, 2);
    EXPECT_EQ(d.texts.counter, " 2 /  2");
    d.Progress(600, d.startTick);
    d.FileAgain();
    EXPECT_EQ(d.overallBar.position, 400);
    EXPECT_EQ(d.fileBar.position, 0);
    d.FileStart(600, 2);
    EXPECT_EQ(d.texts.counter, " 2 /  2");
}

}  // namespace
}  // namespace svt
