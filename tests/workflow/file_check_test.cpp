// The file check against lists a server should never publish: what it may change in the client,
// how long it may hold the window, and how much it reads.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "framework/text.h"
#include "launch/message_table.h"
#include "tests/download/download_test_support.h"
#include "tests/workflow/patch_run_fixture.h"
#include "tests/workflow/window_prober.h"

namespace svt::test {
namespace {

using FileCheckListTest = PatchRunTest;

constexpr char kSettings[] = "[CONFIG]\r\nWINMODE=1\r\n";

struct ListLineCase {
    const char* name;
    const char* line;
    const wchar_t* file;
    const char* logged;  // what the log says of the line, if anything
};
void PrintTo(const ListLineCase& c, std::ostream* os) { *os << c.name; }

class ListedLineTest : public PatchRunTest, public ::testing::WithParamInterface<ListLineCase> {};

// The player's settings are never emptied, whatever size the list gives them; a size that is not
// a number changes no file at all, and the log names the file and why.
TEST_P(ListedLineTest, ChangesNoFile) {
    const ListLineCase& c = GetParam();
    CreateDirectoryW(Game(L"DATA").c_str(), nullptr);
    WriteFileBytes(Game(c.file), kSettings);
    PublishedSet set;
    set.packageLines = std::string(c.line) + "\r\n";
    Publish(set);
    StartRun();
    ASSERT_TRUE(RunUntilReady());
    EXPECT_EQ(ReadFileBytes(Game(c.file)), kSettings);
    EXPECT_EQ(window_.end, FakePatchWindow::End::kNone);
    if (c.logged) EXPECT_NE(LogText().find(c.logged), std::string::npos) << LogText();
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ListedLineTest,
    ::testing::Values(
        ListLineCase{"SettingsListedEmpty", "\\Config.ini,0,0", L"Config.ini", nullptr},
        ListLineCase{"SettingsWithASizeThatIsNoNumber", "\\Config.ini,x,0", L"Config.ini", nullptr},
        ListLineCase{"SettingsInAFolderListedEmpty", "\\DATA\\Config.ini,0,0", L"DATA\\Config.ini",
                     nullptr},
        ListLineCase{"OtherFileWithASizeThatIsNoNumber", "\\other.txt,x,0", L"other.txt",
                     "file check: skipped \\other.txt: its size \"x\" is not a decimal number"},
        ListLineCase{"OtherFileWithoutASize", "\\other.txt,,0", L"other.txt",
                     "file check: skipped \\other.txt: its size \"\" is not a decimal number"},
        ListLineCase{"OtherFileWithABlankBeforeItsSize", "\\other.txt, 0,0", L"other.txt",
                     "file check: skipped \\other.txt: its size \" 0\" is not a decimal number"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every line of a list of empty files makes one; the window answers meanwhile, and a close ends
// the check, leaving no list behind.
TEST_F(FileCheckListTest, ManyEmptyFilesLeaveTheWindowAnsweringAndACloseEndsTheCheck) {
    constexpr int kLines = 10000;
    PublishedSet set;
    set.packageLines = "";
    set.packageLines->reserve(kLines * 40);
    for (int i = 0; i < kLines; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "\\MANY\\an_empty_file_number_%05d.dat,0,0\r\n", i);
        *set.packageLines += line;
    }
    Publish(set);

    // The list has arrived and files are being made: the check itself is under way.
    const auto checking = [this] {
        return window_.texts.status == kTextCollectingDamaged &&
               FileExists(Game(L"PackageInfo.txt")) &&
               FileExists(Game(L"MANY\\an_empty_file_number_00000.dat"));
    };
    int answeredWhileChecking = 0;
    window_.onOther = [&](UINT message) {
        if (message != WindowProber::kProbe || !checking()) return;
        if (++answeredWhileChecking == 1) window_.Press(kIdClose);
    };
    StartRun();
    {
        const WindowProber prober(window_.Handle());
        ASSERT_TRUE(window_.RunUntilEnd(std::chrono::minutes(2)));
    }
    EXPECT_GT(answeredWhileChecking, 0);
    EXPECT_EQ(window_.end, FakePatchWindow::End::kClosed);
    EXPECT_TRUE(gameStarts_.empty());
    EXPECT_FALSE(FileExists(Game(L"PackageInfo.txt")));
    EXPECT_NE(LogText().find("file check: stopped by a close"), std::string::npos) << LogText();
}

// A manifest far larger than any real one is not read: it is an invalid one, and no file
// changes.
TEST_F(FileCheckListTest, OversizedManifestIsRefusedAndChangesNothing) {
    WriteFileBytes(Game(L"victim.txt"), "keep");
    PublishedSet set;
    set.packageLines = "\\victim.txt,0,0\r\n";
    Publish(set);
    const std::wstring manifest = Widen(name_) + L"\\svtpatch\\sorvanta\\Update.ini";
    std::string text = ReadFileBytes(ServedPath(manifest));
    text += "; " + std::string((1 << 20) - text.size(), 'x') + "\r\n";
    Serve(manifest, text);
    StartRun();
    ASSERT_TRUE(window_.RunUntilEnd());
    EXPECT_TRUE(window_.Asked(kTextInvalidPlan));
    EXPECT_EQ(ReadFileBytes(Game(L"victim.txt")), "keep");
    EXPECT_EQ(Stored(L"VERSION"), 6001u);
    EXPECT_TRUE(gameStarts_.empty());
    EXPECT_NE(LogText().find("Update.ini is larger than any manifest"), std::string::npos)
        << LogText();
}

// A list far larger than any real one is not read: the check had no list to compare with.
TEST_F(FileCheckListTest, OversizedListIsNotReadAndChangesNothing) {
    WriteFileBytes(Game(L"victim.txt"), "keep");
    PublishedSet set;
    std::string lines = "\\victim.txt,0,0\r\n";
    const std::string filler = std::string(1000, 'x') + "\r\n";
    lines.reserve((64u << 20) + 2 * filler.size());
    while (lines.size() <= (64u << 20)) lines += filler;
    set.packageLines = std::move(lines);
    Publish(set);
    StartRun();
    ASSERT_TRUE(RunUntilReady());
    EXPECT_EQ(ReadFileBytes(Game(L"victim.txt")), "keep");
    EXPECT_FALSE(FileExists(Game(L"PackageInfo.txt")));
    EXPECT_NE(LogText().find("more than a list may have"), std::string::npos) << LogText();
}

// The log tells support what the server answered, not an error left over from another call.
TEST_F(FileCheckListTest, LogSaysWhatTheServerAnsweredForAMissingList) {
    Publish(PublishedSet{});  // no list on the server
    StartRun();
    ASSERT_TRUE(RunUntilReady());
    EXPECT_NE(LogText().find("file check: the list could not be fetched: the server answered "
                             "HTTP 404"),
              std::string::npos)
        << LogText();
}

TEST_F(FileCheckListTest, LogSaysWhatTheServerAnsweredForAMissingRepairFile) {
    PublishedSet set;
    set.packageLines = "\\DATA\\gone.txt,5,0\r\n";
    Publish(set);
    StartRun();
    ASSERT_TRUE(window_.RunUntilEnd());
    EXPECT_NE(LogText().find("download of package\\DATA\\gone.txt could not start: the server "
                             "answered HTTP 404"),
              std::string::npos)
        << LogText();
}

}  // namespace
}  // namespace svt::test
