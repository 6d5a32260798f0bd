// The publishing tool against real folders: a small history of client builds goes in, the patch
// server's tree comes out and is read back with the platform's INI reader and a ZIP reader.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <map>
#include <set>

#include "framework/text.h"
#include "tests/support/test_support.h"
#include "tests/tools/build_history.h"
#include "tools/publish/manifest_text.h"
#include "tools/publish/package_list.h"
#include "tools/publish/publish_command.h"
// unzip.h first: iowin32.h relies on the macros it brings.
#include "unzip.h"
#include "iowin32.h"

namespace svt::publish {
namespace {

using test::FileExists;
using test::ReadFileBytes;

template <typename Text>
Text Repeat(const Text& piece, int times) {
    Text text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}
std::wstring Repeat(const wchar_t* piece, int times) { return Repeat(std::wstring(piece), times); }
std::string Repeat(const char* piece, int times) { return Repeat(std::string(piece), times); }

FILETIME LocalTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
    const SYSTEMTIME local{year, month, 0, day, hour, minute, second, 0};
    FILETIME localTime, utc;
    SystemTimeToFileTime(&local, &localTime);
    LocalFileTimeToFileTime(&localTime, &utc);
    return utc;
}

void SetModified(const std::wstring& path, const FILETIME& time) {
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
}

struct Entry {
    std::string bytes;
    unsigned long flags = 0;
    tm_unz time{};
};

// Every entry of an archive, read with minizip's reader (CRC checked on the way).
std::map<std::string, Entry> ReadArchive(const std::wstring& path) {
    std::map<std::string, Entry> entries;
    zlib_filefunc64_def io;
    fill_win32_filefunc64W(&io);
    unzFile zip = unzOpen2_64(path.c_str(), &io);
    if (!zip) return entries;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        unz_file_info64 info;
        char name[512];
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        Entry entry;
        entry.flags = info.flag;
        entry.time = info.tmu_date;
        entry.bytes.resize(info.uncompressed_size);
        unzOpenCurrentFile(zip);
        unzReadCurrentFile(zip, entry.bytes.data(), static_cast<unsigned>(entry.bytes.size()));
        EXPECT_EQ(unzCloseCurrentFile(zip), UNZ_OK) << name;  // CRC mismatch otherwise
        entries[name] = entry;
    }
    unzClose(zip);
    return entries;
}

std::set<std::string> NamesOf(const std::map<std::string, Entry>& entries) {
    std::set<std::string> names;
    for (const auto& [name, entry] : entries) names.insert(name);
    return names;
}

// --- A history of three builds -------------------------------------------------------------
//   6000 -> 6001: a.dat changes with its size and time kept; new.txt appears; gone.txt goes;
//                 same.txt only gets a new time.
//   6001 -> 6003: the game, the Korean-named map and a new nested file change; a thumbnail
//                 cache appears, which is never published.
class PublishedHistoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const FILETIME t = LocalTime(2024, 3, 5, 10, 20, 30);
        for (const wchar_t* v : {L"6000", L"6001", L"6003"}) {
            h.Add(v, L"same.txt", "unchanged");
            h.Add(v, L"DATA\\맵\\초원.map",
                  v == std::wstring(L"6003") ? "field, redrawn" : "field");
        }
        h.Add(L"6000", L"Sorvanta.exe", "game-6000");
        h.Add(L"6001", L"Sorvanta.exe", "game-6000");
        h.Add(L"6003", L"Sorvanta.exe", "game-6003!");
        SetModified(h.Add(L"6000", L"DATA\\a.dat", "aaaa"), t);
        SetModified(h.Add(L"6001", L"DATA\\a.dat", "aaab"), t);
        h.Add(L"6003", L"DATA\\a.dat", "aaab");
        h.Add(L"6000", L"gone.txt", "bye");
        SetModified(h.Build(L"6000") + L"\\same.txt", LocalTime(2020, 1, 1, 0, 0, 0));
        SetModified(h.Add(L"6001", L"new.txt", "new"), t);
        h.Add(L"6003", L"new.txt", "new");
        h.Add(L"6003", L"sub\\deep\\x.bin", std::string("\0\1\2", 3));
        h.Add(L"6003", L"DATA\\Thumbs.db", "thumbnail cache, never published");
    }

    Outcome PublishNow(std::vector<std::string> extra = {}) {
        Outcome run = Publish(h.Args(std::move(extra)));
        EXPECT_EQ(run.code, 0) << run.err;
        return run;
    }

    std::wstring Manifest() const { return h.Served(L"sorvanta\\Update.ini"); }

    std::string ManifestText(const wchar_t* section, const wchar_t* key) const {
        wchar_t value[64] = L"";
        GetPrivateProfileStringW(section, key, L"<missing>", value, 64, Manifest().c_str());
        return Narrow(value);
    }

    History h;
};

TEST_F(PublishedHistoryTest, ManifestNamesNewestVersionAndEveryStepWithAnArchive) {
    PublishNow({"--game-code", "SVT-KR"});
    EXPECT_EQ(ManifestText(L"VERSION", L"MAJORVERSION"), "6");
    EXPECT_EQ(ManifestText(L"VERSION", L"MINORVERSION"), "3");
    EXPECT_EQ(ManifestText(L"VERSION", L"CHECKVERSION"), "6000");
    EXPECT_EQ(ManifestText(L"VERSION", L"PATCHERVERSION"), "0");
    EXPECT_EQ(ManifestText(L"VERSION", L"GAMECODE"), "SVT-KR");
    EXPECT_EQ(ManifestText(L"VERSION", L"EXE_SIZE"), "10");
    EXPECT_EQ(ManifestText(L"06001", L"EXISTENCE"), "TRUE");
    EXPECT_EQ(ManifestText(L"06002", L"EXISTENCE"), "<missing>");
    EXPECT_EQ(ManifestText(L"06003", L"EXISTENCE"), "TRUE");
}

TEST_F(PublishedHistoryTest, EachArchiveHoldsExactlyTheFilesAddedOrChangedByItsStep) {
    const Outcome run = PublishNow();
    const auto first = ReadArchive(h.Served(L"sorvanta\\SORVANTA06001.zip"));
    EXPECT_EQ(NamesOf(first), (std::set<std::string>{"DATA/a.dat", "new.txt"}));
    const auto second = ReadArchive(h.Served(L"sorvanta\\SORVANTA06003.zip"));
    EXPECT_EQ(NamesOf(second),
              (std::set<std::string>{"DATA/맵/초원.map", "Sorvanta.exe", "sub/deep/x.bin"}));
    EXPECT_EQ(first.at("DATA/a.dat").bytes, "aaab");
    EXPECT_EQ(second.at("DATA/맵/초원.map").bytes, "field, redrawn");
    EXPECT_EQ(second.at("sub/deep/x.bin").bytes, std::string("\0\1\2", 3));
    EXPECT_FALSE(FileExists(h.Served(L"sorvanta\\SORVANTA06002.zip")));
    EXPECT_NE(run.out.find("no longer has gone.txt"), std::string::npos) << run.out;
}

TEST_F(PublishedHistoryTest, EntriesCarryTheUtf8FlagAndTheFileTime) {
    PublishNow();
    for (const auto& [name, entry] : ReadArchive(h.Served(L"sorvanta\\SORVANTA06003.zip")))
        EXPECT_TRUE(entry.flags & (1 << 11)) << name;
    const tm_unz t = ReadArchive(h.Served(L"sorvanta\\SORVANTA06001.zip")).at("new.txt").time;
    EXPECT_EQ(t.tm_year, 2024u);
    EXPECT_EQ(t.tm_mon, 2u);  // March, counted from 0
    EXPECT_EQ(t.tm_mday, 5u);
    EXPECT_EQ(t.tm_hour, 10u);
    EXPECT_EQ(t.tm_min, 20u);
    EXPECT_EQ(t.tm_sec, 30u);
}

TEST_F(PublishedHistoryTest, FileCheckListHasTheHeaderAndOneKoreanLinePerNewestFile) {
    PublishNow();
    const std::string expected =
        "6003,6000\r\n"
        "\\DATA\\a.dat,4,6001\r\n" +
        ToCodePage("\\DATA\\맵\\초원.map", kKoreanCodePage) +
        ",14,6003\r\n"
        "\\new.txt,3,6001\r\n"
        "\\same.txt,9,6000\r\n"
        "\\Sorvanta.exe,10,6003\r\n"
        "\\sub\\deep\\x.bin,3,6003\r\n";
    EXPECT_EQ(ReadFileBytes(h.Served(L"sorvanta\\package\\PackageInfo.txt")), expected);
}

TEST_F(PublishedHistoryTest, ServesTheNewestBuildTheGameAndTheNoticePages) {
    PublishNow();
    EXPECT_EQ(ReadFileBytes(h.Served(L"sorvanta\\package\\DATA\\맵\\초원.map")), "field, redrawn");
    EXPECT_EQ(ReadFileBytes(h.Served(L"sorvanta\\package\\new.txt")), "new");
    EXPECT_FALSE(FileExists(h.Served(L"sorvanta\\package\\gone.txt")));
    EXPECT_FALSE(FileExists(h.Served(L"sorvanta\\package\\DATA\\Thumbs.db")));
    EXPECT_EQ(ReadFileBytes(h.Served(L"sorvanta\\Sorvanta.exe")), "game-6003!");
    for (const wchar_t* page : {L"rolling3img.html", L"rolling3img_Rovi.html",
                                L"rolling3img_Pelorix.html", L"rolling3img_Vexor.html"}) {
        const std::string html = ReadFileBytes(h.Served(std::wstring(L"Notice\\") + page));
        EXPECT_NE(html.find("6003"), std::string::npos) << Narrow(page);
    }
    EXPECT_FALSE(FileExists(h.Served(L"sorvanta\\patcher")));
}

TEST_F(PublishedHistoryTest, PatcherArchivesHoldThePatcherUnderEachChannelsName) {
    const std::wstring patcher = h.output() + L"-patcher.exe";
    test::WriteFileBytes(patcher, "MZ new patcher");
    PublishNow({"--patcher", Narrow(patcher), "--patcher-version", "5"});
    EXPECT_EQ(ManifestText(L"VERSION", L"PATCHERVERSION"), "5");
    const auto home = ReadArchive(h.Served(L"sorvanta\\patcher\\patcher.zip"));
    const auto vexor = ReadArchive(h.Served(L"sorvanta\\patcher\\patch4st.zip"));
    ASSERT_EQ(NamesOf(home), std::set<std::string>{"patcher.exe"});
    ASSERT_EQ(NamesOf(vexor), std::set<std::string>{"patch4st.exe"});
    EXPECT_EQ(home.at("patcher.exe").bytes, "MZ new patcher");
    EXPECT_EQ(vexor.at("patch4st.exe").bytes, "MZ new patcher");
    test::RemoveTree(patcher);
}

TEST_F(PublishedHistoryTest, RepublishReplacesTheGameTreeAndKeepsOtherNoticeFiles) {
    PublishNow();
    test::WriteFileBytes(h.Served(L"sorvanta\\stale.zip"), "old");
    test::WriteFileBytes(h.Served(L"Notice\\banner.png"), "operator's own");
    h.Add(L"6004", L"Sorvanta.exe", "game-6004");
    PublishNow();
    EXPECT_EQ(ManifestText(L"VERSION", L"MINORVERSION"), "4");
    EXPECT_TRUE(FileExists(h.Served(L"sorvanta\\SORVANTA06004.zip")));
    EXPECT_FALSE(FileExists(h.Served(L"sorvanta\\stale.zip")));
    EXPECT_FALSE(FileExists(h.Served(L"sorvanta\\package\\new.txt")));
    EXPECT_FALSE(FileExists(h.Served(L"sorvanta.new")));
    EXPECT_FALSE(FileExists(h.Served(L"sorvanta.old")));
    EXPECT_EQ(ReadFileBytes(h.Served(L"Notice\\banner.png")), "operator's own");
}

TEST_F(PublishedHistoryTest, TheProgramExitsWithZeroWhenPublishedAndOneWhenRefused) {
    const std::wstring exe = test::BuildPath(L"tools\\svt-publish.exe");
    const std::wstring args = L"--output \"" + h.output() + L"\" \"" + h.input() + L"\"";
    test::ChildProcess good(exe, args);
    ASSERT_TRUE(good.started());
    EXPECT_EQ(good.Wait(std::chrono::seconds(60)), 0u);
    EXPECT_TRUE(FileExists(Manifest()));
    h.Add(L"beta", L"x.txt", "x");
    test::ChildProcess refused(exe, args);
    EXPECT_EQ(refused.Wait(std::chrono::seconds(60)), 1u);
}

// --- Refusals -------------------------------------------------------------------------------

struct RefusalCase {
    const char* name;
    std::function<std::vector<std::string>(const History&)> arrange;  // returns the arguments
    int exitCode;
    const char* message;  // a part of the text on the error stream
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// A good two-build history for the cases to spoil.
void AddGoodHistory(const History& h) {
    h.Add(L"6000", L"Sorvanta.exe", "game");
    h.Add(L"6001", L"Sorvanta.exe", "game 2");
}

const RefusalCase kRefusals[] = {
    {"VersionFolderNotANumber",
     [](const History& h) {
         AddGoodHistory(h);
         h.Add(L"6002b", L"Sorvanta.exe", "x");
         return h.Args();
     },
     1, "is not a version number"},
    {"VersionAboveTheLimit",
     [](const History& h) {
         AddGoodHistory(h);
         h.Add(L"80001", L"Sorvanta.exe", "x");
         return h.Args();
     },
     1, "above 80000"},
    {"TwoFoldersForOneVersion",
     [](const History& h) {
         AddGoodHistory(h);
         h.Add(L"06001", L"Sorvanta.exe", "x");
         return h.Args();
     },
     1, "two version folders"},
    {"CommaInAFileName",
     [](const History& h) {
         AddGoodHistory(h);
         h.Add(L"6001", L"DATA\\a,b.dat", "x");
         return h.Args();
     },
     1, "comma"},
    {"NameOutsideTheKoreanCodePage",
     [](const History& h) {
         AddGoodHistory(h);
         h.Add(L"6001", L"DATA\\\x0E01.dat", "x");
         return h.Args();
     },
     1, "CP949"},
    {"NameTooLongForTheList",
     [](const History& h) {
         AddGoodHistory(h);
         h.Add(L"6001", L"DATA\\" + Repeat(L"가", 60) + L"\\" + Repeat(L"나", 60) + L".dat", "x");
         return h.Args();
     },
     1, "too long"},
    {"EmptyInput",
     [](const History& h) {
         CreateFolders(h.input());
         return h.Args();
     },
     1, "no version folders"},
    {"OutputInsideTheInput",
     [](const History& h) {
         AddGoodHistory(h);
         return std::vector<std::string>{"--output", Narrow(h.input() + L"\\web"),
                                         Narrow(h.input())};
     },
     1, "inside the input"},
    {"NewestBuildWithoutTheGame",
     [](const History& h) {
         AddGoodHistory(h);
         h.Add(L"6002", L"readme.txt", "x");
         return h.Args();
     },
     1, "has no Sorvanta.exe"},
    {"CheckVersionBelowThePreviousMajor",
     [](const History& h) {
         h.Add(L"4000", L"Sorvanta.exe", "old");
         AddGoodHistory(h);
         return h.Args({"--check-version", "4000"});
     },
     1, "at least 5000"},
    {"CheckVersionAboveTheNewest",
     [](const History& h) {
         AddGoodHistory(h);
         return h.Args({"--check-version", "6002"});
     },
     1, "above the newest"},
    {"PatcherVersionWithoutPatcher",
     [](const History& h) {
         AddGoodHistory(h);
         return h.Args({"--patcher-version", "2"});
     },
     1, "--patcher FILE"},
    {"ClientFileInThePlaceOfTheList",
     [](const History& h) {
         AddGoodHistory(h);
         h.Add(L"6001", L"packageinfo.txt", "x");
         return h.Args();
     },
     1, "file check list"},
    {"NoOutput",
     [](const History& h) {
         AddGoodHistory(h);
         return std::vector<std::string>{Narrow(h.input())};
     },
     2, "no output folder"},
    {"NumberOptionNotANumber",
     [](const History& h) {
         AddGoodHistory(h);
         return h.Args({"--check-version", "6k"});
     },
     2, "decimal number"},
    {"GameCodeTooLong",
     [](const History& h) {
         AddGoodHistory(h);
         return h.Args({"--game-code", std::string(32, 'G')});
     },
     2, "game code"},
};

class PublishRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(PublishRefusalTest, RefusesWithAMessageAndWritesNothing) {
    History h;
    const Outcome run = Publish(GetParam().arrange(h));
    EXPECT_EQ(run.code, GetParam().exitCode);
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_FALSE(FileExists(h.Served(L"")));
}

INSTANTIATE_TEST_SUITE_P(Cases, PublishRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Check version and list lines -----------------------------------------------------------

TEST(CheckVersionTest, DefaultSkipsBuildsMoreThanOneMajorBehind) {
    History h;
    h.Add(L"4000", L"Sorvanta.exe", "a");
    h.Add(L"5500", L"Sorvanta.exe", "b");
    h.Add(L"6001", L"Sorvanta.exe", "c");
    const Outcome run = Publish(h.Args());
    ASSERT_EQ(run.code, 0) << run.err;
    wchar_t value[16] = L"";
    GetPrivateProfileStringW(L"VERSION", L"CHECKVERSION", L"", value, 16,
                             h.Served(L"sorvanta\\Update.ini").c_str());
    EXPECT_STREQ(value, L"5500");
    EXPECT_NE(run.out.find("build 4000 is more than one major version behind"), std::string::npos);
}

struct ListLineCase {
    const char* label;
    std::string name;
    std::uint64_t size;
    std::string line;   // expected line; empty when refused
    const char* error;  // part of the refusal
};

void PrintTo(const ListLineCase& c, std::ostream* os) { *os << c.label; }

class ListLineTest : public ::testing::TestWithParam<ListLineCase> {};

TEST_P(ListLineTest, FormatsOrRefuses) {
    const ListLineCase& c = GetParam();
    std::string line, error;
    const bool ok = FormatListLine({c.name, c.size, 6001}, &line, &error);
    EXPECT_EQ(ok, !c.line.empty()) << error;
    if (ok) {
        EXPECT_EQ(line, c.line);
    } else {
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// "\\" + name + ",1,6001" is 8 bytes besides the name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListLineTest,
    ::testing::Values(ListLineCase{"Plain", "DATA\\a.dat", 12, "\\DATA\\a.dat,12,6001", ""},
                      ListLineCase{"Korean", "지도.map", 5, "\\\xC1\xF6\xB5\xB5.map,5,6001", ""},
                      ListLineCase{"LineBreak", "a\nb.txt", 1, "", "line break"},
                      ListLineCase{"CarriageReturn", "a\rb.txt", 1, "", "line break"},
                      ListLineCase{"Emoji", "\xF0\x9F\x98\x80.txt", 1, "", "CP949"},
                      ListLineCase{"FourGiB", "big.dat", 0x100000000ull, "", "4 GiB"},
                      ListLineCase{"LargestSize", "big.dat", 0xFFFFFFFFull,
                                   "\\big.dat,4294967295,6001", ""},
                      ListLineCase{"LongestLine", std::string(245, 'n'), 1,
                                   "\\" + std::string(245, 'n') + ",1,6001", ""},
                      ListLineCase{"OneByteTooLong", std::string(246, 'n'), 1, "", "too long"},
                      // two bytes per Hangul syllable in the list
                      ListLineCase{"KoreanFits", Repeat("가", 122), 1,
                                   "\\" + Repeat("\xB0\xA1", 122) + ",1,6001", ""},
                      ListLineCase{"KoreanTooLong", Repeat("가", 123), 1, "", "too long"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ArchiveNameTest, TwoDigitsOfMajorAndThreeOfMinor) {
    EXPECT_EQ(ArchiveName(6001), "SORVANTA06001.zip");
    EXPECT_EQ(ArchiveName(5999), "SORVANTA05999.zip");
    EXPECT_EQ(ArchiveName(80000), "SORVANTA80000.zip");
    EXPECT_EQ(ArchiveName(7), "SORVANTA00007.zip");
}

}  // namespace
}  // namespace svt::publish
