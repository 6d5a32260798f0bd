// Whole patch runs: patcher.exe under Wine and Xvfb, nginx serving the published history.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "framework/text.h"
#include "tests/e2e/e2e_cases.h"

namespace svt::e2e {
namespace {

// A client two builds behind (6001 against the served 6003), with auto start 1, runs to the end
// with no message box, records 6003 everywhere, keeps no archive and starts the game.
TEST(PatchRunTest, TwoVersionsBehindWithAutoStartPatchesAndStartsTheGame) {
    InstalledClient client(L"6001", 6001, 1);
    const RunResult result = RunToEnd(client, kTicket);
    EXPECT_EQ(result.exitCode, 0u);
    // The streamed front() is only evaluated when the expectation fails, which happens only when
    // messages holds something, so the empty vector is never indexed.
    EXPECT_TRUE(result.messages.empty()) << result.messages.front();

    const RegistryState registry = client.Registry();
    EXPECT_EQ(registry.version, 6003u);
    EXPECT_TRUE(registry.cehckVersion.has_value());
    EXPECT_EQ(test::ReadFileBytes(client / L"VERSION.CFG"), "6003");
    EXPECT_FALSE(HasArchives(client));

    const auto record = GameStartRecord(client);
    ASSERT_TRUE(record.has_value());
    EXPECT_NE(record->find(kGameArguments), std::string::npos) << *record;

    // The files the two archives brought are those of build 6003, byte for byte.
    for (const wchar_t* name : {L"Sorvanta.exe", L"DATA\\맵\\초원.map", L"SOUND\\배경음\\마을.ogg"})
        EXPECT_EQ(test::ReadFileBytes(client / name),
                  test::ReadFileBytes(HistoryPath(L"6003\\") + name))
            << Narrow(name);
}

// With auto start 0 the patcher stops at its ready window and waits; only the press below may
// start the game.
TEST(PatchRunTest, CurrentClientWaitsForStartAndIgnoresOtherWaysToClose) {
    InstalledClient client(L"6003", 6003, 0);
    PatcherRun run(client, kTicket);
    HWND window = WaitUntilReady(run);
    ASSERT_NE(window, nullptr);

    // Neither the system close nor Escape ends the window outside the closing sequence.
    PostMessageW(window, WM_CLOSE, 0, 0);
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
    // Posted messages are handled later, so the pause gives the window time to act on both before
    // IsWindow shows it survived.
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_FALSE(test::FileExists(client / L"game_started.txt"));

    // Control 1002 is the press that ends this run: exit 0, the game started with the expected
    // arguments, version still 6003.
    Press(window, 1002);
    EXPECT_EQ(run.Wait(), 0u);
    const auto record = GameStartRecord(client);
    ASSERT_TRUE(record.has_value());
    EXPECT_NE(record->find(kGameArguments), std::string::npos) << *record;
    EXPECT_EQ(client.Registry().version, 6003u);
}

// With the 6003 archive gone the run exits 1 with the download-failed box alone, and neither the
// registry nor VERSION.CFG records anything past 6001.
TEST(PatchRunTest, ArchiveMissingOnTheServerEndsWithExitCodeOne) {
    ServedTreeChange change;
    change.Remove(L"SORVANTA06003.zip");
    InstalledClient client(L"6001", 6001, 1);
    const RunResult result = RunToEnd(client, kTicket);
    EXPECT_EQ(result.exitCode, 1u);
    EXPECT_EQ(result.messages, std::vector<std::string>{kDownloadFailed});
    EXPECT_EQ(client.Registry().version, 6001u);
    EXPECT_FALSE(test::FileExists(client / L"VERSION.CFG"));
    EXPECT_FALSE(GameStartRecord(client, 1s).has_value());
}

TEST(PatchRunTest, ManifestThatCannotBeFetchedIsTriedThreeTimesThenGivenUp) {
    ServedTreeChange change;
    change.Remove(L"Update.ini");
    InstalledClient client(L"6001", 6001, 1);
    const ServerLog log;
    const RunResult result = RunToEnd(client, kTicket);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(result.messages, std::vector<std::string>{kDownloadFailed});
    const std::vector<std::string> requests = log.Requests();
    // Exactly three requests for Update.ini are logged; unlike the missing archive above, this
    // failure still exits 0.
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "Update.ini"), 3);
    EXPECT_EQ(client.Registry().version, 6001u);
    EXPECT_FALSE(test::FileExists(client / L"Update.ini"));
    EXPECT_FALSE(GameStartRecord(client, 1s).has_value());
}

TEST(PatchRunTest, TransferCutShortStoresNothingAndDoesNotStartTheGame) {
    ServedTreeChange change;
    change.Fault(L"cut", L"SORVANTA06002.zip");
    InstalledClient client(L"6001", 6001, 1);
    const RunResult result = RunToEnd(client, kTicket);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(result.messages, std::vector<std::string>{kDownloadFailed});
    EXPECT_EQ(client.Registry().version, 6001u);
    EXPECT_FALSE(test::FileExists(client / L"VERSION.CFG"));
    EXPECT_FALSE(HasArchives(client));
    EXPECT_FALSE(GameStartRecord(client, 1s).has_value());
}

TEST(PatchRunTest, UserClosingDuringATransferStopsWithoutTheGame) {
    // A large archive that trickles, so that the transfer is surely running when we close.
    ServedTreeChange change;
    // 24 << 20 is 24 MiB of 'x'; under the slow fault the transfer is still running long after its
    // first bytes are written.
    change.Replace(L"SORVANTA06002.zip", std::string(24 << 20, 'x'));
    change.Fault(L"slow", L"SORVANTA06002.zip");
    InstalledClient client(L"6001", 6001, 1);
    PatcherRun run(client, kTicket);
    HWND window = run.MainWindow();
    ASSERT_NE(window, nullptr);
    // A kept partial file shows that bytes have arrived, so the close below lands mid-transfer.
    ASSERT_TRUE(WaitUntil([&] { return HasKeptPartial(client); }, 30s));

    Press(window, 1004);
    EXPECT_EQ(run.Answer(IDNO), "취소하시겠습니까?");
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(IsWindow(window));  // "No" leaves everything as it was

    // The second press, answered Yes, ends the process with 0: the transfer stage is gone, the
    // partial file stays, and no version or game start follows.
    Press(window, 1004);
    EXPECT_EQ(run.Answer(IDYES), "취소하시겠습니까?");
    EXPECT_EQ(run.Wait(), 0u);
    EXPECT_FALSE(HasArchives(client));
    EXPECT_FALSE(HasTransferStage(client));
    EXPECT_TRUE(HasKeptPartial(client)) << "what arrived was not kept for the next run";
    EXPECT_EQ(client.Registry().version, 6001u);
    EXPECT_FALSE(GameStartRecord(client, 1s).has_value());
}

// The worker is stuck in a read that only the stall limit would end; the patcher ends long
// before that, and what arrived stays beside the folder's files for the next run, never in the
// archive's place.
TEST(PatchRunTest, UserClosingDuringAStalledTransferKeepsOnlyThePartialFile) {
    ServedTreeChange change;
    change.Replace(L"SORVANTA06002.zip", std::string(3 << 20, 'x'));
    change.Fault(L"stall", L"SORVANTA06002.zip");
    InstalledClient client(L"6001", 6001, 1);
    PatcherRun run(client, kTicket);
    HWND window = run.MainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return HasKeptPartial(client); }, 30s));

    Press(window, 1004);
    EXPECT_EQ(run.Answer(IDYES), "취소하시겠습니까?");
    // Ten seconds bounds the whole close; a close that waited out the stalled read would fail here
    // with the streamed note.
    EXPECT_EQ(run.Wait(10s), 0u) << "the close waited for the stalled read";
    EXPECT_FALSE(HasTransferStage(client));
    EXPECT_TRUE(HasKeptPartial(client));
    EXPECT_FALSE(HasArchives(client));
    EXPECT_EQ(client.Registry().version, 6001u);
}

TEST(PatchRunTest, NotEnoughDiskSpaceShowsMessageSixAndStoresNothing) {
    // A small file system of its own for the game folder: room for the patcher, but not for
    // three times the archives.
    const std::wstring mount = test::BuildPath(L"e2e\\small-disk");
    CreateDirectoryW(mount.c_str(), nullptr);
    const std::string host = HostPath(mount);
    const auto patcherSize = test::ReadFileBytes(test::BuildPath(L"app\\patcher.exe")).size();
    // Clearing any mount already there, with the error hidden when there is none, lets the new
    // tmpfs start empty at the chosen size.
    RunHostCommand("umount '" + host + "' 2>/dev/null");
    // The size is the patcher's bytes plus 512 << 10 = 524288: a 2000000-byte patcher gives a
    // 2524288-byte file system.
    ASSERT_TRUE(
        RunHostCommand("mount -t tmpfs -o size=" + std::to_string(patcherSize + (512 << 10)) +
                       " tmpfs '" + host + "'"));
    // The guard unmounts on every exit once the mount succeeded, including an ASSERT returning
    // early; if the mount ASSERT fails the guard does not exist yet.
    struct Unmount {
        std::string host;
        ~Unmount() { RunHostCommand("umount '" + host + "'"); }
    } unmount{host};

    {
        // The inner block ends the client before the guard is destroyed, so whatever its
        // destructor does in the game folder happens while the tmpfs is still mounted.
        InstalledClient client(L"", 6001, 1, mount + L"\\game");
        const RunResult result = RunToEnd(client, kTicket);
        EXPECT_EQ(result.exitCode, 0u);
        EXPECT_EQ(result.messages, std::vector<std::string>{"파일을 저장할 공간이 부족합니다"});
        EXPECT_EQ(client.Registry().version, 6001u);
        EXPECT_FALSE(HasArchives(client));
    }
}

}  // namespace
}  // namespace svt::e2e
