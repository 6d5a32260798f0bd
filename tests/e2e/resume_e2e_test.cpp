// Interrupted patch runs against nginx: what arrived before a kill is not fetched again.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "framework/text.h"
#include "tests/e2e/e2e_cases.h"

namespace svt::e2e {
namespace {

std::uint64_t FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

// The largest file in the client's root that was not there when it was installed.
std::uint64_t LargestNewFile(const InstalledClient& client, const std::set<std::wstring>& before) {
    std::uint64_t largest = 0;
    for (const std::wstring& file : client.Files())
        if (file.find(L'\\') == std::wstring::npos && !before.count(file))
            largest = std::max(largest, FileSize(client / file));
    return largest;
}

void ExpectBuild6003(const InstalledClient& client) {
    EXPECT_EQ(client.Registry().version, 6003u);
    EXPECT_EQ(test::ReadFileBytes(client / L"VERSION.CFG"), "6003");
    for (const wchar_t* name : {L"Sorvanta.exe", L"DATA\\맵\\초원.map", L"SOUND\\배경음\\마을.ogg"})
        EXPECT_EQ(test::ReadFileBytes(client / name),
                  test::ReadFileBytes(HistoryPath(L"6003\\") + name))
            << Narrow(name);
    EXPECT_FALSE(HasArchives(client));
    EXPECT_TRUE(GameStartRecord(client).has_value());
}

// Killed with most of the archive on disk: the next run asks for the rest only and ends with
// the same client as a run that was never interrupted.
TEST(ResumeTest, KilledInTheMiddleOfAnArchiveTheNextRunFetchesOnlyTheRest) {
    const std::wstring name = L"SORVANTA06003.zip";
    const std::uint64_t size = FileSize(ServedPath(name));
    ASSERT_GT(size, 2u << 20) << "the archive is too small to be killed in its middle";
    InstalledClient client(L"6002", 6002, 1);
    std::set<std::wstring> before;
    for (const std::wstring& file : client.Files()) before.insert(file);
    std::uint64_t kept = 0;
    const ServerLog first;
    {
        ServedTreeChange change;
        change.Fault(L"throttle", name);
        PatcherRun run(client, kTicket);
        ASSERT_TRUE(WaitUntil([&] { return LargestNewFile(client, before) >= size * 6 / 10; }, 60s))
            << "the archive did not arrive in part";
        run.Kill();
        kept = LargestNewFile(client, before);
    }
    EXPECT_LT(kept, size) << "the transfer had ended before the kill";
    EXPECT_EQ(client.Registry().version, 6002u);
    // nginx logs the broken request once its next write fails: before the second run begins.
    ASSERT_TRUE(WaitUntil([&] { return first.BytesSent(Narrow(name)) > 0; }, 10s));

    const ServerLog second;
    const RunResult result = RunToEnd(client, kTicket);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_TRUE(result.messages.empty()) << result.messages.front();
    ExpectBuild6003(client);
    const std::uint64_t fetched = second.BytesSent(Narrow(name));
    EXPECT_GT(fetched, 0u);
    // At most 1 MiB of what was on disk is asked again (the unproven tail of the last block).
    EXPECT_LE(fetched, size - kept + (1u << 20)) << "kept " << kept << " of " << size;
}

}  // namespace
}  // namespace svt::e2e
