// The file check against the server's list, and the repair of what it finds.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>

#include "framework/text.h"
#include "tests/e2e/e2e_cases.h"

namespace svt::e2e {
namespace {

const char kNothingWrong[] = "파일 검사 결과 이상이 없습니다.\n최신 클라이언트 상태 입니다.";
const char kRestart[] = "파일검사가 완료되었습니다.\n파일 적용을 위하여 런처를 재시작 해주세요.";

// Repair requests in the order they came: every damaged file is asked for its size when the
// repairs are queued, then the files are fetched one after another.
std::vector<std::string> RepairedFiles(const ServerLog& log) {
    std::vector<std::string> files;
    for (const std::string& request : log.Requests())
        if (request.rfind("package/", 0) == 0 && request != "package/PackageInfo.txt")
            files.push_back(request);
    return files;
}

void Damage(const InstalledClient& client, const wchar_t* name) {
    test::WriteFileBytes(client / name, "damaged");
}

std::string Build6003(const wchar_t* name) {
    return test::ReadFileBytes(HistoryPath(L"6003\\") + name);
}

TEST(FileCheckTest, DamagedFilesAreRepairedInListOrderBeforeTheGameStarts) {
    InstalledClient client(L"6003", 6003, 1);
    Damage(client, L"SOUND\\배경음\\마을.ogg");
    Damage(client, L"DATA\\data001.pak");
    DeleteFileW((client / L"ABM\\anim03.abm").c_str());
    const ServerLog log;

    const RunResult result = RunToEnd(client, kTicket);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_TRUE(result.messages.empty());
    // One request per file, in list order: the list gives the sizes, nothing is asked first.
    EXPECT_EQ(RepairedFiles(log),
              (std::vector<std::string>{
                  "package/ABM/anim03.abm", "package/DATA/data001.pak",
                  "package/SOUND/%EB%B0%B0%EA%B2%BD%EC%9D%8C/%EB%A7%88%EC%9D%84.ogg"}));
    for (const wchar_t* name :
         {L"SOUND\\배경음\\마을.ogg", L"DATA\\data001.pak", L"ABM\\anim03.abm"})
        EXPECT_EQ(test::ReadFileBytes(client / name), Build6003(name)) << Narrow(name);
    const auto record = GameStartRecord(client);
    ASSERT_TRUE(record.has_value());
    EXPECT_NE(record->find(kGameArguments), std::string::npos);
}

// The desktop shortcut goes to the prefix's own desktop: a test run must leave nothing in the
// home folder of the machine it runs on.
TEST(FileCheckTest, DesktopShortcutStaysInsideTheWinePrefix) {
    PWSTR known = nullptr;
    ASSERT_EQ(SHGetKnownFolderPath(FOLDERID_Desktop, 0, nullptr, &known), S_OK);
    const std::wstring desktop = known;
    CoTaskMemFree(known);
    const std::wstring shortcut = desktop + L"\\소르반타.url";
    DeleteFileW(shortcut.c_str());
    // RunHostCommand passes the line inside double quotes: the scripts use single quotes only.
    const std::string noShortcutAtHome = "! ls $HOME/*.url >/dev/null 2>&1";
    ASSERT_TRUE(RunHostCommand(noShortcutAtHome)) << "the home folder already holds a shortcut";

    InstalledClient client(L"6003", 6003, 1);
    const RunResult result = RunToEnd(client, kTicket);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_TRUE(test::FileExists(shortcut));
    // The desktop is a real folder below the prefix, not a link to the host's home.
    char unixDesktop[MAX_PATH * 3] = {};
    using UnixName = char*(__cdecl*)(LPCWSTR);
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    ASSERT_NE(unixName, nullptr);
    if (char* name = unixName(desktop.c_str())) {
        lstrcpynA(unixDesktop, name, sizeof unixDesktop);
        HeapFree(GetProcessHeap(), 0, name);
    }
    const std::string desktopPath = unixDesktop;
    const size_t devices = desktopPath.find("/dosdevices/");
    ASSERT_NE(devices, std::string::npos) << desktopPath;
    const std::string prefix = desktopPath.substr(0, devices);
    EXPECT_TRUE(RunHostCommand("case $(realpath '" + desktopPath + "') in $(realpath '" + prefix +
                               "')/*) true ;; *) false ;; esac"))
        << desktopPath;
    EXPECT_TRUE(RunHostCommand(noShortcutAtHome));
}

TEST(FileCheckTest, ConfigIniAndListedSizeZeroForAMissingFileCountAsIntact) {
    ServedTreeChange served;
    std::string list = test::ReadFileBytes(ServedPath(L"package\\PackageInfo.txt"));
    list += "\\never-shipped.dat,0,6003\r\n";
    served.Replace(L"package\\PackageInfo.txt", list);
    InstalledClient client(L"6003", 6003, 1);
    test::WriteFileBytes(client / L"Config.ini", "[CONFIG]\r\nWINMODE=1\r\n");  // the player's own
    const ServerLog log;

    const RunResult result = RunToEnd(client, kTicket);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_TRUE(result.messages.empty());
    EXPECT_TRUE(RepairedFiles(log).empty());
    EXPECT_EQ(test::ReadFileBytes(client / L"Config.ini"), "[CONFIG]\r\nWINMODE=1\r\n");
    EXPECT_TRUE(GameStartRecord(client).has_value());
}

TEST(FileCheckTest, ListWithOnlyItsHeaderRepairsNothing) {
    ServedTreeChange served;
    served.Replace(L"package\\PackageInfo.txt", "6003,6000\r\n");
    InstalledClient client(L"6003", 6003, 1);
    Damage(client, L"DATA\\data001.pak");
    const ServerLog log;
    const RunResult result = RunToEnd(client, kTicket);
    EXPECT_TRUE(result.messages.empty());
    EXPECT_TRUE(RepairedFiles(log).empty());
    EXPECT_EQ(test::ReadFileBytes(client / L"DATA\\data001.pak"), "damaged");
    EXPECT_TRUE(GameStartRecord(client).has_value());
}

TEST(FileCheckTest, HostileNamesAreNeitherCheckedNorRepaired) {
    ServedTreeChange served;
    std::string list = test::ReadFileBytes(ServedPath(L"package\\PackageInfo.txt"));
    list +=
        "\\..\\escaped.txt,5,6003\r\nC:\\escaped.txt,5,6003\r\n\\DATA\\..\\..\\escaped.txt,5,"
        "6003\r\n";
    served.Replace(L"package\\PackageInfo.txt", list);
    InstalledClient client(L"6003", 6003, 1);
    const ServerLog log;
    const RunResult result = RunToEnd(client, kTicket);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_TRUE(result.messages.empty());
    EXPECT_TRUE(RepairedFiles(log).empty());
    EXPECT_TRUE(GameStartRecord(client).has_value());
}

TEST(FileCheckTest, UserCheckWithNothingToRepairSaysSoOnce) {
    InstalledClient client(L"6003", 6003, 0);
    PatcherRun run(client, kTicket);
    HWND window = WaitUntilReady(run);
    ASSERT_NE(window, nullptr);
    Press(window, 1012);
    EXPECT_EQ(run.Answer(IDOK), kNothingWrong);
    // The automatic checks that follow show nothing: a second box would be found here.
    EXPECT_EQ(run.MessageBox(1500ms), nullptr);
    Press(window, 1002);
    EXPECT_EQ(run.Wait(), 0u);
    EXPECT_TRUE(GameStartRecord(client).has_value());
}

TEST(FileCheckTest, UserCheckThatRepairedAsksForARestartAndDoesNotStartTheGame) {
    InstalledClient client(L"6003", 6003, 0);
    PatcherRun run(client, kTicket);
    HWND window = WaitUntilReady(run);
    ASSERT_NE(window, nullptr);
    Damage(client, L"DATA\\data001.pak");
    Press(window, 1012);
    EXPECT_EQ(run.Answer(IDOK), kRestart);
    EXPECT_EQ(run.Wait(), 0u);
    EXPECT_EQ(test::ReadFileBytes(client / L"DATA\\data001.pak"), Build6003(L"DATA\\data001.pak"));
    EXPECT_FALSE(GameStartRecord(client, 1s).has_value());
}

TEST(FileCheckTest, GameExecutableMessageReplacesTheGameOnlyWhenItArrivedWhole) {
    ServedTreeChange served;
    const std::string original = Build6003(L"Sorvanta.exe");
    std::string newer = original;
    newer.back() ^= 0x55;  // same size, so the file check that follows keeps it
    served.Replace(L"Sorvanta.exe", newer);
    served.Fault(L"cut", L"Sorvanta.exe");

    InstalledClient client(L"6003", 6003, 0);
    PatcherRun run(client, kTicket);
    HWND window = WaitUntilReady(run);
    ASSERT_NE(window, nullptr);
    PostMessageW(window, 0x404, 0, 0);
    ASSERT_TRUE(WaitUntilReady(run));
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(test::ReadFileBytes(client / L"Sorvanta.exe"), original);
    EXPECT_EQ(run.MessageBox(0ms), nullptr);

    // Without the fault the new executable arrives.
    DeleteFileW(
        (test::BuildPath(L"e2e\\www\\faults\\cut\\svtpatch\\sorvanta\\Sorvanta.exe")).c_str());
    PostMessageW(window, 0x404, 0, 0);
    ASSERT_TRUE(
        WaitUntil([&] { return test::ReadFileBytes(client / L"Sorvanta.exe") == newer; }, 30s));
    Press(window, 1002);
    EXPECT_EQ(run.Wait(), 0u);
}

}  // namespace
}  // namespace svt::e2e
