// A published tree read back by the patcher's own pieces: the planner picks archives from the
// manifest, the extractor applies them to a copy of an older build, and the result matches the
// newest build as the file check list describes it.
#include <gtest/gtest.h>
#include <windows.h>

#include <sstream>

#include "archive/archive_extractor.h"
#include "framework/text.h"
#include "tests/support/test_support.h"
#include "tests/tools/build_history.h"
#include "tools/publish/client_build.h"
#include "version/patch_planner.h"
#include "version/update_manifest.h"

namespace svt::publish {
namespace {

struct ClientCase {
    std::uint32_t client;
    PlanState state;
    std::vector<std::string> archives;
};

void PrintTo(const ClientCase& c, std::ostream* os) { *os << "client " << c.client; }

// Three builds across a major version:
//   5998 -> 5999: a.dat changes, old.txt goes;  5999 -> 6001: the game and the map change,
//   new.lua appears.
class PublishRoundTripTest : public ::testing::TestWithParam<ClientCase> {
  protected:
    void SetUp() override {
        for (const wchar_t* v : {L"5998", L"5999", L"6001"}) h.Add(v, L"keep.txt", "kept");
        h.Add(L"5998", L"Sorvanta.exe", "game 1");
        h.Add(L"5999", L"Sorvanta.exe", "game 1");
        h.Add(L"6001", L"Sorvanta.exe", "game 2!");
        h.Add(L"5998", L"DATA\\a.dat", "a1");
        h.Add(L"5999", L"DATA\\a.dat", "a2");
        h.Add(L"6001", L"DATA\\a.dat", "a2");
        h.Add(L"5998", L"DATA\\맵\\b.map", "b1");
        h.Add(L"5999", L"DATA\\맵\\b.map", "b1");
        h.Add(L"6001", L"DATA\\맵\\b.map", "b22");
        h.Add(L"5998", L"old.txt", "old");
        h.Add(L"6001", L"SCRIPT\\new.lua", "new");
        const Outcome run = Publish(h.Args());
        ASSERT_EQ(run.code, 0) << run.err;
    }

    // The client folder: a copy of the build of its version.
    std::wstring InstallClient(std::uint32_t version) {
        const std::wstring build = h.Build(std::to_wstring(version));
        std::vector<ClientFile> files;
        std::string error;
        EXPECT_TRUE(ScanBuildFolder(build, &files, &error)) << error;
        for (const ClientFile& file : files)
            CopyFileTo(build + L"\\" + Widen(file.name), game.path() + L"\\" + Widen(file.name));
        return game.path();
    }

    History h;
    test::TempDir game;
};

TEST_P(PublishRoundTripTest, PlannedArchivesBringTheClientToTheListedFiles) {
    const ClientCase& c = GetParam();
    const std::wstring folder = InstallClient(c.client);
    const std::string manifest = Narrow(h.Served(L"sorvanta\\Update.ini"));
    const UpdateManifest values = ReadUpdateManifest(manifest);
    const PatchPlan plan = PlanPatch(
        c.client, values.server, [&](std::uint32_t v) { return ManifestHasArchive(manifest, v); });
    EXPECT_EQ(plan.state, c.state);
    std::vector<std::string> names;
    for (const UpdateFileInfo& archive : plan.archives) {
        names.push_back(archive.name);
        EXPECT_TRUE(ExtractArchiveBelow(h.Served(L"sorvanta\\" + Widen(archive.name)), folder, {}))
            << archive.name;
    }
    EXPECT_EQ(names, c.archives);

    // Every listed file has its listed size and the newest build's bytes.
    std::istringstream list(FromCodePage(
        test::ReadFileBytes(h.Served(L"sorvanta\\package\\PackageInfo.txt")), kKoreanCodePage));
    std::string line;
    std::getline(list, line);
    EXPECT_EQ(line, "6001,5998\r");
    int listed = 0;
    while (std::getline(list, line)) {
        const size_t comma = line.find(',');
        const std::string name = line.substr(0, comma);
        const std::string size = line.substr(comma + 1, line.find(',', comma + 1) - comma - 1);
        const std::string bytes = test::ReadFileBytes(folder + Widen(name));
        EXPECT_EQ(std::to_string(bytes.size()), size) << name;
        EXPECT_EQ(bytes, test::ReadFileBytes(h.Build(L"6001") + Widen(name))) << name;
        ++listed;
    }
    EXPECT_EQ(listed, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Clients, PublishRoundTripTest,
    ::testing::Values(ClientCase{5998, PLAN_PATCH, {"SORVANTA05999.zip", "SORVANTA06001.zip"}},
                      ClientCase{5999, PLAN_PATCH, {"SORVANTA06001.zip"}},
                      ClientCase{6001, PLAN_LATEST, {}}),
    [](const auto& info) { return "Client" + std::to_string(info.param.client); });

}  // namespace
}  // namespace svt::publish
