// Interrupted patch runs against nginx: what arrived before a kill is not fetched again.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "download/resume_files.h"
#include "framework/text.h"
#include "tests/e2e/e2e_cases.h"

namespace svt::e2e {
namespace {

std::uint64_t FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

// The record the run keeps beside the named archive's partial file: what it vouches for is what
// the next run takes up.
std::optional<ResumeRecord> ArchiveRecord(const InstalledClient& client, const std::wstring& name) {
    const std::string remote = "/" + Narrow(name);
    for (const std::wstring& file : client.Files()) {
        if (!IsResumeFileName(file) || !file.ends_with(L".rec")) continue;
        std::optional<ResumeRecord> record = ReadResumeRecord(client / file);
        if (record && record->remote.ends_with(remote)) return record;
    }
    return std::nullopt;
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

// Killed with most of the archive written through to the disk: the next run asks for the rest
// only and ends with the same client as a run that was never interrupted. The server sends the
// archive slowly, so that the kill comes seconds before the transfer could end.
TEST(ResumeTest, KilledInTheMiddleOfAnArchiveTheNextRunFetchesOnlyTheRest) {
    const std::wstring name = L"SORVANTA06003.zip";
    const std::uint64_t size = FileSize(ServedPath(name));
    ASSERT_GT(size, 2u << 20) << "the archive is too small to be killed in its middle";
    InstalledClient client(L"6002", 6002, 1);
    std::optional<ResumeRecord> kept;
    const ServerLog first;
    {
        ServedTreeChange change;
        change.Fault(L"throttle", name);
        PatcherRun run(client, kTicket);
        ASSERT_TRUE(WaitUntil(
            [&] {
                const std::optional<ResumeRecord> record = ArchiveRecord(client, name);
                return record && record->durableBytes >= size / 2;
            },
            60s))
            << "no record vouched for half of the archive";
        run.Kill();
        kept = ArchiveRecord(client, name);
    }
    ASSERT_TRUE(kept.has_value()) << "the transfer had ended before the kill";
    EXPECT_LT(kept->durableBytes, size);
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
    // Not one byte that the record vouched for is asked again.
    EXPECT_LE(fetched, size - kept->durableBytes)
        << "kept " << kept->durableBytes << " of " << size;
}

}  // namespace
}  // namespace svt::e2e
