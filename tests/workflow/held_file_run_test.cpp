// A run whose archive replaces a file that another program holds open, and what the run's log
// says about entries it left out.
#include <gtest/gtest.h>

#include <windows.h>

#include "framework/text.h"
#include "launch/message_table.h"
#include "tests/workflow/patch_run_fixture.h"

namespace svt::test {
namespace {

PublishedSet OneStepPatch(std::vector<ZipItem> archive) {
    PublishedSet set;
    set.serverVersion = 6002;
    set.archives[6002] = std::move(archive);
    set.packageLines = "";
    return set;
}

using HeldFileRunTest = PatchRunTest;

// The game still running keeps DATA\world.pak open without sharing. The run tells which file,
// ends without the game and records nothing; the next run, with the file free, finishes.
TEST_F(HeldFileRunTest, TellsWhichFileIsHeldRecordsNothingAndTheNextRunFinishes) {
    CreateDirectoryW(Game(L"DATA").c_str(), nullptr);
    WriteFileBytes(Game(L"DATA\\world.pak"), "old world");
    Publish(OneStepPatch({File("DATA/a.txt", "a2"), File("DATA/world.pak", "new world")}));
    HANDLE held = CreateFileW(Game(L"DATA\\world.pak").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    StartRun();
    const bool ended = window_.RunUntilEnd();
    CloseHandle(held);
    ASSERT_TRUE(ended);
    EXPECT_EQ(window_.end, FakePatchWindow::End::kClosed);
    ASSERT_EQ(window_.questions.size(), 1u);
    const std::string& text = window_.questions[0].text;
    EXPECT_EQ(text.rfind(std::string("[DATA\\world.pak") + kTextHeldFileAfterName, 0), 0u) << text;
    EXPECT_NE(text.find(kTextHeldFileAdvice), std::string::npos) << text;
    EXPECT_EQ(Stored(L"VERSION"), 6001u);
    EXPECT_FALSE(FileExists(Game(L"VERSION.CFG")));
    EXPECT_TRUE(gameStarts_.empty());
    EXPECT_EQ(ReadFileBytes(Game(L"DATA\\world.pak")), "old world");
    const std::string log = LogText();
    EXPECT_NE(log.find("applied SORVANTA06002.zip: INCOMPLETE, a file is held"), std::string::npos)
        << log;
    EXPECT_NE(log.find("\"DATA\\world.pak\" is held by "), std::string::npos) << log;
    EXPECT_NE(log.find("entry \"DATA/world.pak\" left out: another program holds the file "
                       "(Win32 error "),
              std::string::npos)
        << log;

    window_.questions.clear();
    window_.end = FakePatchWindow::End::kNone;
    StartRun();
    ASSERT_TRUE(RunUntilReady());
    EXPECT_EQ(Stored(L"VERSION"), 6002u);
    EXPECT_EQ(ReadFileBytes(Game(L"DATA\\world.pak")), "new world");
    EXPECT_EQ(ReadFileBytes(Game(L"DATA\\a.txt")), "a2");
    EXPECT_TRUE(window_.questions.empty());
}

struct LeftOutCase {
    const char* name;
    ZipItem entry;
    const char* logged;
};
void PrintTo(const LeftOutCase& c, std::ostream* os) { *os << c.name; }

// Stored, so that the bytes read out whole and only their CRC-32 is wrong.
ZipItem WithCrc(ZipItem item, std::uint32_t crc) {
    item.method = 0;
    item.claimedCrc = crc;
    return item;
}

class LeftOutEntryTest : public PatchRunTest, public ::testing::WithParamInterface<LeftOutCase> {};

// Support reads which entry was left out and why, the Win32 error where Windows gave one.
TEST_P(LeftOutEntryTest, RunLogNamesTheEntryAndItsCause) {
    // A folder where the entry's file would go: the write is refused by Windows.
    CreateDirectoryW(Game(L"taken.txt").c_str(), nullptr);
    Publish(OneStepPatch({File("a.txt", "a2"), GetParam().entry}));
    StartRun();
    ASSERT_TRUE(window_.RunUntilEnd());
    ASSERT_EQ(window_.questions.size(), 1u);
    EXPECT_EQ(window_.questions[0].text, Message(kMsgArchiveOpenFailed));
    const std::string log = LogText();
    EXPECT_NE(log.find(GetParam().logged), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Entries, LeftOutEntryTest,
    ::testing::Values(
        LeftOutCase{"FailsItsCrc", WithCrc(File("d.txt", "d2"), 0x12345678),
                    "entry \"d.txt\" left out: its data is damaged (CRC-32)"},
        LeftOutCase{"LeadsOutside", File("../outside.txt", "x"),
                    "entry \"../outside.txt\" left out: its name leads outside the game folder"},
        LeftOutCase{"FolderInTheWay", File("taken.txt", "x"),
                    "entry \"taken.txt\" left out: the file cannot be replaced (Win32 error "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace svt::test
