// Signed patch sets: a patcher built with a key takes only the files the signed catalogue lists,
// and a keyless patcher works as before whether or not the server signs.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/text.h"
#include "tests/archive/zip_builder.h"
#include "tests/e2e/e2e_cases.h"

namespace svt::e2e {
namespace {

constexpr wchar_t kSignedPatcher[] = L"tests\\e2e\\patcher_signed.exe";
const char kTooOldPatcher[] = "patcher 버전이 낮습니다.";
const char kReplaced[] = "patcher를 다운로드하였습니다.\n홈페이지에서 다시 실행하십시오.";
const std::vector<std::string> kCatalogueOnly = {"Catalogue.txt", "Catalogue.sig"};
const std::vector<std::string> kDownloadFailedOnly = {kDownloadFailed};
const char kClientAhead[] =
    "설치된 클라이언트의 버전이 서버의 버전보다 높습니다.\n파일 검사로 서버의 버전에 맞춥니다.";

// The served file with one bit changed: same size, other bytes.
std::string Tampered(const std::wstring& served) {
    std::string bytes = test::ReadFileBytes(ServedPath(served));
    bytes[bytes.size() / 2] ^= 0x01;
    return bytes;
}

// A well-formed patcher archive that the operator never signed.
std::string ForeignPatcherArchive() {
    const test::TempDir dir;
    test::WriteZip(dir / L"patcher.zip", {test::File("patcher.exe", "a patcher nobody signed")});
    return test::ReadFileBytes(dir / L"patcher.zip");
}

bool Requested(const std::vector<std::string>& requests, const std::string& name) {
    return std::find(requests.begin(), requests.end(), name) != requests.end();
}

// A client of the patcher built with the test key.
class SignedClient : public InstalledClient {
  public:
    SignedClient(const std::wstring& version, DWORD registryVersion, DWORD autoStart = 1)
        : InstalledClient(version, registryVersion, autoStart) {
        InstallPatcher(kSignedPatcher);
    }
    std::string Bytes(const wchar_t* name) const { return test::ReadFileBytes(*this / name); }
};

std::string Build(const wchar_t* version, const wchar_t* name) {
    return test::ReadFileBytes(HistoryPath(std::wstring(version) + L"\\" + name));
}

// The client's files are those of build 6001 still: nothing of a later build was applied.
void ExpectStillAt6001(const SignedClient& client) {
    EXPECT_EQ(client.Registry().version, 6001u);
    EXPECT_FALSE(test::FileExists(client / L"VERSION.CFG"));
    EXPECT_FALSE(HasArchives(client));
    for (const wchar_t* name : {L"DATA\\data003.pak", L"SOUND\\bgm_01.ogg", L"Sorvanta.exe"})
        EXPECT_EQ(client.Bytes(name), Build(L"6001", name)) << Narrow(name);
    EXPECT_FALSE(test::FileExists(client / L"DATA\\large.pak"));
}

// Nothing of build 6003 was applied. The archive of 6002 passed its check and may have been
// applied while the next one downloaded: then its files are whole and its version recorded;
// otherwise it is kept for the next run.
void ExpectNothingOf6003(const SignedClient& client) {
    const std::optional<DWORD> version = client.Registry().version;
    ASSERT_TRUE(version == 6001u || version == 6002u) << version.value_or(0);
    const wchar_t* build = *version == 6002u ? L"6002" : L"6001";
    if (*version == 6002u)
        EXPECT_EQ(test::ReadFileBytes(client / L"VERSION.CFG"), "6002");
    else
        EXPECT_FALSE(test::FileExists(client / L"VERSION.CFG"));
    EXPECT_FALSE(test::FileExists(client / L"SORVANTA06003.zip"));
    for (const wchar_t* name : {L"DATA\\data003.pak", L"SOUND\\bgm_01.ogg", L"Sorvanta.exe"})
        EXPECT_EQ(client.Bytes(name), Build(build, name)) << Narrow(name);
    EXPECT_EQ(client.Bytes(L"DATA\\data020.pak"), Build(L"6001", L"DATA\\data020.pak"));
    EXPECT_FALSE(test::FileExists(client / L"DATA\\large.pak"));
}

void ExpectPatchedTo6003AndStarted(const SignedClient& client, const RunResult& result) {
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_TRUE(result.messages.empty());
    EXPECT_EQ(client.Registry().version, 6003u);
    EXPECT_EQ(client.Registry().catalogueVersion, 6003u);
    EXPECT_EQ(client.Bytes(L"DATA\\large.pak"), Build(L"6003", L"DATA\\large.pak"));
    EXPECT_TRUE(GameStartRecord(client).has_value());
}

TEST(SignedPatchSetTest, SignedPatcherChecksTheCatalogueFirstThenPatches) {
    SignedClient client(L"6001", 6001);
    const ServerLog log;
    ExpectPatchedTo6003AndStarted(client, RunToEnd(client, kTicket, L"patcher.exe"));
    const std::vector<std::string> requests = log.Requests();
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(requests.begin(), requests.begin() + 3),
              (std::vector<std::string>{"Catalogue.txt", "Catalogue.sig", "Update.ini"}));
}

TEST(SignedPatchSetTest, TamperedArchiveAndAllAfterItAreNeverAppliedAndTheNextRunHeals) {
    SignedClient client(L"6001", 6001);
    {
        // The second archive: the first one passed; the refused one and anything after it are
        // never applied, and no version is recorded.
        ServedTreeChange served;
        served.Replace(L"SORVANTA06003.zip", Tampered(L"SORVANTA06003.zip"));
        const RunResult result = RunToEnd(client, kTicket);
        EXPECT_EQ(result.exitCode, 0u);
        EXPECT_EQ(result.messages, kDownloadFailedOnly);
        ExpectNothingOf6003(client);
        EXPECT_FALSE(GameStartRecord(client, 1s).has_value());
    }
    ExpectPatchedTo6003AndStarted(client, RunToEnd(client, kTicket));
}

TEST(SignedPatchSetTest, TamperedNewPatcherIsRefusedAndTheNextRunInstallsTheListedOne) {
    SignedClient client(L"6003", 6003);
    const std::string signedPatcher = client.Bytes(L"patcher.exe");
    ServedTreeChange served;
    served.SetManifestValue(L"VERSION", L"PATCHERVERSION", L"2");
    ASSERT_TRUE(served.Resign());
    {
        ServedTreeChange tamper;
        tamper.Replace(L"patcher\\patcher.zip", ForeignPatcherArchive());
        const RunResult result = RunToEnd(client, kTicket);
        EXPECT_EQ(result.exitCode, 0u);
        EXPECT_EQ(result.messages, std::vector<std::string>{kTooOldPatcher});
        EXPECT_EQ(client.Registry().patcherVersion, 1u);
        EXPECT_EQ(client.Bytes(L"patcher.exe"), signedPatcher);
        EXPECT_FALSE(test::FileExists(client / L"patcher.zip"));
        EXPECT_FALSE(test::FileExists(client / L"old_patcher.exe"));
    }
    const RunResult healed = RunToEnd(client, kTicket);
    EXPECT_EQ(healed.messages, std::vector<std::string>{kReplaced});
    EXPECT_EQ(client.Registry().patcherVersion, 2u);
    EXPECT_EQ(client.Bytes(L"patcher.exe"),
              test::ReadFileBytes(test::BuildPath(L"app\\patcher.exe")));
}

TEST(SignedPatchSetTest, TamperedRepairFileIsRemovedUnusedAndTheNextRunRepairs) {
    SignedClient client(L"6003", 6003);
    test::WriteFileBytes(client / L"DATA\\data001.pak", "damaged");
    {
        ServedTreeChange served;
        served.Replace(L"package\\DATA\\data001.pak", Tampered(L"package\\DATA\\data001.pak"));
        const RunResult result = RunToEnd(client, kTicket);
        EXPECT_EQ(result.exitCode, 0u);
        EXPECT_EQ(result.messages, kDownloadFailedOnly);
        EXPECT_FALSE(test::FileExists(client / L"DATA\\data001.pak"));
        EXPECT_FALSE(GameStartRecord(client, 1s).has_value());
    }
    const RunResult healed = RunToEnd(client, kTicket);
    EXPECT_TRUE(healed.messages.empty());
    EXPECT_EQ(client.Bytes(L"DATA\\data001.pak"), Build(L"6003", L"DATA\\data001.pak"));
    EXPECT_TRUE(GameStartRecord(client).has_value());
}

TEST(SignedPatchSetTest, TamperedGameExecutableNeverReplacesTheInstalledOne) {
    SignedClient client(L"6003", 6003, 0);
    const std::string installed = client.Bytes(L"Sorvanta.exe");
    {
        ServedTreeChange served;
        served.Replace(L"Sorvanta.exe", Tampered(L"Sorvanta.exe"));
        PatcherRun run(client, kTicket);
        HWND window = WaitUntilReady(run);
        ASSERT_NE(window, nullptr);
        PostMessageW(window, 0x404, 0, 0);
        EXPECT_EQ(run.Answer(IDOK), kDownloadFailed);
        EXPECT_EQ(run.Wait(), 0u);
        EXPECT_EQ(client.Bytes(L"Sorvanta.exe"), installed);
        EXPECT_FALSE(test::FileExists(client / L"Sorvanta.exe.new"));
        EXPECT_FALSE(GameStartRecord(client, 1s).has_value());
    }
    // The listed executable, once served again, is taken.
    ServedTreeChange served;
    std::string newer = installed;
    newer.back() ^= 0x55;
    served.Replace(L"Sorvanta.exe", newer);
    ASSERT_TRUE(served.Resign());
    PatcherRun run(client, kTicket);
    HWND window = WaitUntilReady(run);
    ASSERT_NE(window, nullptr);
    const ServerLog log;
    PostMessageW(window, 0x404, 0, 0);
    // The file check that follows the executable's download ends the message's handling.
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::vector<std::string> requests = log.Requests();
            const auto exe = std::find(requests.begin(), requests.end(), "Sorvanta.exe");
            return std::find(exe, requests.end(), "package/PackageInfo.txt") != requests.end();
        },
        30s));
    EXPECT_EQ(client.Bytes(L"Sorvanta.exe"), newer);
    Press(window, 1002);
    EXPECT_EQ(run.Wait(), 0u);
}

// A list the catalogue does not hold could empty any listed file and set the check version: it
// is refused like any other file that is not the listed one, and changes nothing.
TEST(SignedPatchSetTest, ForgedFileCheckListIsRefusedAndChangesNothing) {
    SignedClient client(L"6003", 6003);
    const std::optional<DWORD> checkVersion = client.Registry().checkVersion;
    ServedTreeChange served;
    served.Replace(L"package\\PackageInfo.txt",
                   "SORVANTA,9999\r\n\\DATA\\data001.pak,0,0\r\n\\Sorvanta.exe,0,0\r\n");
    const RunResult result = RunToEnd(client, kTicket);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(result.messages, kDownloadFailedOnly);
    for (const wchar_t* name : {L"DATA\\data001.pak", L"Sorvanta.exe"})
        EXPECT_TRUE(client.Bytes(name) == Build(L"6003", name)) << Narrow(name);
    EXPECT_EQ(client.Registry().checkVersion, checkVersion);
    EXPECT_FALSE(test::FileExists(client / L"PackageInfo.txt"));
    EXPECT_FALSE(GameStartRecord(client, 1s).has_value());
}

// A client recorded far ahead of the server may hold another build's files of the listed sizes
// (each build's game executable has the same size): in a signed set the check compares their
// contents, and the client ends holding the server's build.
TEST(SignedPatchSetTest, ClientAheadOfTheServerGetsTheServersBuildWhereOnlyContentsDiffer) {
    SignedClient client(L"6001", 76000);
    ASSERT_EQ(client.Bytes(L"Sorvanta.exe").size(), Build(L"6003", L"Sorvanta.exe").size());
    ASSERT_NE(client.Bytes(L"Sorvanta.exe"), Build(L"6003", L"Sorvanta.exe"));
    const RunResult result = RunToEnd(client, kTicket);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(result.messages, std::vector<std::string>{kClientAhead});
    EXPECT_EQ(client.Registry().version, 6003u);
    // Compared as a whole: the executable's bytes are no help in a failure message.
    for (const wchar_t* name : {L"Sorvanta.exe", L"DATA\\data003.pak", L"SOUND\\bgm_01.ogg"})
        EXPECT_TRUE(client.Bytes(name) == Build(L"6003", name)) << Narrow(name);
    EXPECT_TRUE(GameStartRecord(client).has_value());
}

// What ends a signed patcher's run before anything but the catalogue is fetched.
TEST(SignedPatchSetTest, MissingForgedOrReplayedCatalogueEndsTheRunBeforeAnythingElse) {
    struct Case {
        const char* what;
        std::function<void(ServedTreeChange&, SignedClient&)> arrange;
    } const cases[] = {
        {"no catalogue", [](ServedTreeChange& s, SignedClient&) { s.Remove(L"Catalogue.txt"); }},
        {"no signature", [](ServedTreeChange& s, SignedClient&) { s.Remove(L"Catalogue.sig"); }},
        {"forged catalogue",
         [](ServedTreeChange& s, SignedClient&) {
             s.Replace(L"Catalogue.txt", Tampered(L"Catalogue.txt"));
         }},
        {"forged signature",
         [](ServedTreeChange& s, SignedClient&) {
             s.Replace(L"Catalogue.sig", Tampered(L"Catalogue.sig"));
         }},
        {"older than the one accepted before",
         [](ServedTreeChange&, SignedClient& c) { c.SetRegistry(L"CatalogueVersion", 6004); }},
        {"the same version published before the one accepted",
         [](ServedTreeChange&, SignedClient& c) {
             c.SetRegistry(L"CatalogueVersion", 6003);
             c.SetRegistry(L"CataloguePublished", 4000000000u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SignedClient client(L"6001", 6001);
        ServedTreeChange served;
        c.arrange(served, client);
        const ServerLog log;
        const RunResult result = RunToEnd(client, kTicket);
        EXPECT_EQ(result.exitCode, 0u);
        EXPECT_EQ(result.messages, kDownloadFailedOnly);
        const std::vector<std::string> requests = log.Requests();
        EXPECT_TRUE(std::all_of(requests.begin(), requests.end(), [](const std::string& r) {
            return r == "Catalogue.txt" || r == "Catalogue.sig";
        })) << testing::PrintToString(requests);
        ExpectStillAt6001(client);
        EXPECT_FALSE(test::FileExists(client / L"Catalogue.txt"));
        EXPECT_FALSE(GameStartRecord(client, 1s).has_value());
    }
}

TEST(SignedPatchSetTest, KeylessPatcherWorksAsBeforeWithAndWithoutSignatures) {
    for (const bool signedServer : {true, false}) {
        SCOPED_TRACE(signedServer ? "signed server" : "unsigned server");
        ServedTreeChange served;
        if (!signedServer) {
            served.Remove(L"Catalogue.txt");
            served.Remove(L"Catalogue.sig");
        }
        InstalledClient client(L"6001", 6001, 1);
        const ServerLog log;
        const RunResult result = RunToEnd(client, kTicket);
        EXPECT_EQ(result.exitCode, 0u);
        EXPECT_TRUE(result.messages.empty());
        EXPECT_EQ(client.Registry().version, 6003u);
        EXPECT_FALSE(client.Registry().catalogueVersion.has_value());
        EXPECT_TRUE(GameStartRecord(client).has_value());
        EXPECT_FALSE(Requested(log.Requests(), "Catalogue.txt"));
    }
}

}  // namespace
}  // namespace svt::e2e
