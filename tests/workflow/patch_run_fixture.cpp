/*
 * Prepares each patch-run case against the HTTP test server. It keeps a registry key named after
 * the case, holding the client's version numbers and the game path. It serves a folder under the
 * case name with the manifest, the archives, the package list and files, and optionally a signed
 * catalogue over them. SetUp has to run before Publish and StartRun, because both build paths from
 * name_ and key_. StartRun wires a PatchRun to the fake window. LogText and RunUntilReady let
 * tests read that run's log and pump messages until it waits for the player.
 */
#include "tests/workflow/patch_run_fixture.h"

#include <cstdio>

#include "framework/text.h"
#include "signing/catalogue.h"
#include "signing/sha256.h"
#include "tests/download/download_test_support.h"
#include "tests/workflow/test_signer.h"

namespace svt::test {

namespace {

// The version is split at the thousands: 6002 gives MAJORVERSION=6 and MINORVERSION=2. Each
// archive adds a section named by its version padded to five digits, so 6002 gives [06002].
std::string Manifest(const PublishedSet& set) {
    std::string text = "[VERSION]\r\n";
    text += "MAJORVERSION=" + std::to_string(set.serverVersion / 1000) + "\r\n";
    text += "MINORVERSION=" + std::to_string(set.serverVersion % 1000) + "\r\n";
    text += "CHECKVERSION=" + std::to_string(set.checkVersion) + "\r\n";
    text += "PATCHERVERSION=" + std::to_string(set.patcherVersion) + "\r\n";
    text += "GAMECODE=SORVANTA\r\nEXE_SIZE=0\r\n";
    for (const auto& [version, items] : set.archives) {
        char section[16];
        std::snprintf(section, sizeof section, "%05u", version);
        text += std::string("\r\n[") + section + "]\r\nEXISTENCE=TRUE\r\n";
    }
    return text;
}

// Every file below `folder`, by its path below it with "/" between folders.
void ListServed(const std::wstring& folder, const std::string& prefix,
                std::map<std::string, CatalogueEntry>& files) {
    // Recurses into subfolders with "/" added to the prefix, so DATA\a.txt is listed as
    // "DATA/a.txt". A digest that cannot be computed leaves a default-constructed digest in the
    // entry.
    ForEachEntry(folder, [&](const WIN32_FIND_DATAW& entry) {
        const std::wstring path = folder + L"\\" + entry.cFileName;
        const std::string name = prefix + Narrow(entry.cFileName);
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ListServed(path, name + "/", files);
            return;
        }
        const std::string bytes = ReadFileBytes(path);
        files[name] = CatalogueEntry{bytes.size(), Sha256Of(bytes).value_or(Sha256Digest{})};
    });
}

// %02u of 6 gives "06" and %03u of 2 gives "002", so 6002 becomes SORVANTA06002.zip.
std::wstring ArchiveName(std::uint32_t version) {
    wchar_t name[32];
    std::swprintf(name, 32, L"SORVANTA%02u%03u.zip", version / 1000, version % 1000);
    return name;
}

}  // namespace

void PatchRunTest::SetUp() {
    ASSERT_NE(HttpTestPort(), 0) << "the HTTP test server is not running";
    name_ = CaseName("");
    key_ = L"Software\\SvtTest\\" + Widen(name_);
    // Removes values left by an earlier run of the same case, so every case starts from the
    // defaults set below.
    RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str());
    const std::wstring exe = game_ / L"Sorvanta.exe";
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key_.c_str(), L"PATH", REG_SZ, exe.c_str(),
                              static_cast<DWORD>((exe.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    SetNumber(L"VERSION", 6001);
    SetNumber(L"PatcherVersion", 1);
    SetNumber(L"AUTOSTART", 0);
    SetNumber(L"CHECKVERSION", 6000);
    original_ = CurrentFolder();
}

void PatchRunTest::TearDown() {
    // The run is destroyed before the key and folders it reads are cleaned up.
    run_.reset();
    // The game folder cannot be removed while it is the current directory.
    SetCurrentDirectoryW(original_.c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, key_.c_str());
    // Clears the key a signed set installed, so the next case does not verify against it.
    SetBuildPublicKey({});
}

void PatchRunTest::ServeFile(const std::wstring& relative, const std::string& bytes) {
    Serve(Widen(name_) + L"\\svtpatch\\sorvanta\\" + relative, bytes);
}

void PatchRunTest::Unserve(const std::wstring& relative) {
    DeleteFileW(ServedPath(Widen(name_) + L"\\svtpatch\\sorvanta\\" + relative).c_str());
}

std::string PatchRunTest::Published(const std::string& archive) const {
    return ReadFileBytes(ServedPath(Widen(name_) + L"\\svtpatch\\sorvanta\\" + Widen(archive)));
}

void PatchRunTest::SignServed(std::uint32_t version) {
    const TestSigner signer;
    ASSERT_TRUE(signer.ok()) << "no signing key";
    Catalogue catalogue;
    catalogue.version = version;
    catalogue.published = 1;
    ListServed(ServedPath(Widen(name_) + L"\\svtpatch\\sorvanta"), "", catalogue.files);
    // The catalogue cannot list itself or its signature, and both are already in the folder if the
    // set was signed before.
    catalogue.files.erase(kCatalogueName);
    catalogue.files.erase(kCatalogueSignatureName);
    const std::string text = FormatCatalogue(catalogue);
    const std::string signature = signer.Sign(text);
    ASSERT_FALSE(signature.empty()) << "signing failed";
    ServeFile(Widen(kCatalogueName), text);
    ServeFile(Widen(kCatalogueSignatureName), signature);
    SetBuildPublicKey(signer.publicKey());
}

void PatchRunTest::Publish(const PublishedSet& set) {
    ServeFile(L"Update.ini", Manifest(set));
    for (const auto& [version, items] : set.archives) {
        const std::wstring path =
            ServedPath(Widen(name_) + L"\\svtpatch\\sorvanta\\" + ArchiveName(version));
        // The path is first served empty, then WriteZip writes the archive's items to that same
        // path.
        ServeFile(ArchiveName(version), "");
        ASSERT_TRUE(WriteZip(path, items));
    }
    if (set.packageLines)
        ServeFile(L"package\\PackageInfo.txt", "SORVANTA,6000\r\n" + *set.packageLines);
    for (const auto& [name, bytes] : set.packageFiles) ServeFile(L"package\\" + Widen(name), bytes);
    if (!set.patcherArchive.empty()) {
        ServeFile(L"patcher\\patcher.zip", "");
        ASSERT_TRUE(
            WriteZip(ServedPath(Widen(name_) + L"\\svtpatch\\sorvanta\\patcher\\patcher.zip"),
                     set.patcherArchive));
    }
    // Signing comes last so that the catalogue covers every file served above.
    if (set.signedSet) SignServed(set.serverVersion);
}

void PatchRunTest::SetNumber(const wchar_t* name, DWORD value) {
    ASSERT_EQ(
        RegSetKeyValueW(HKEY_CURRENT_USER, key_.c_str(), name, REG_DWORD, &value, sizeof value),
        ERROR_SUCCESS);
}

// Gives nullopt when the value is absent or is not a REG_DWORD.
std::optional<DWORD> PatchRunTest::Stored(const wchar_t* name) const {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value,
                     &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

void PatchRunTest::StartRun(std::optional<std::string> host) {
    PatchRunSetup setup;
    setup.registryPath = key_;
    setup.desktopFolder = game_.path();
    setup.logFolder = logs_.path();
    setup.startGame = [this](const std::string& exe, const std::string&) {
        gameStarts_.push_back(exe);
    };
    setup.stallLimitMs = stallLimitMs_;
    setup.retryPauseMs = retryPauseMs_;
    run_ = std::make_unique<PatchRun>(
        window_, ticket_, host.value_or(HttpTestHost() + "/" + serverMode_ + name_), setup);
    window_.Attach(*run_);
    run_->BeginPatchRun();
    run_->Start();
}

std::string PatchRunTest::LogText() const {
    WIN32_FIND_DATAW data;
    // Restart empties the log folder, so the first run-*.log found belongs to the current run.
    // Before any log exists, the text is empty.
    const HANDLE find = FindFirstFileW((logs_ / L"run-*.log").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return {};
    FindClose(find);
    return ReadFileBytes(logs_ / data.cFileName);
}

bool PatchRunTest::RunUntilReady(std::chrono::milliseconds bound) {
    return window_.RunUntil(
        [this] {
            MSG msg;
            // Ready only once the start button is enabled and the queue is empty, so anything the
            // run posted has been handled before the test checks its results.
            return window_.ButtonEnabled(kIdStart) &&
                   !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        },
        bound);
}

}  // namespace svt::test
