#include "workflow/signed_fetch.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <utility>

#include "download/download_manager.h"
#include "framework/text.h"
#include "framework/unique_handle.h"
#include "signing/build_key.h"
#include "signing/sha256.h"
#include "signing/signed_catalogue.h"
#include "version/registry_values.h"
#include "version/version_manager.h"
#include "workflow/answering_fetch.h"
#include "workflow/local_files.h"

namespace svt {

namespace {

// The newest catalogue this client has accepted, by version and then by publish time: an older
// catalogue is a replay.
constexpr wchar_t kAcceptedCatalogueValue[] = L"CatalogueVersion";
constexpr const char* kGameExe = kGameExeName;
constexpr wchar_t kAcceptedPublishedValue[] = L"CataloguePublished";
constexpr char kStagedGameExe[] = "Sorvanta.exe.new";

RegKey OpenClientKey(const std::wstring& registryPath) {
    RegKey key;
    RegCreateKeyExW(HKEY_CURRENT_USER, registryPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                    KEY_ALL_ACCESS, nullptr, key.put(), nullptr);
    return key;
}

// Records the catalogue's version and publish time; false when it is older than the one accepted
// before (a lower version, or the same version published earlier).
bool AcceptCatalogueAge(const std::wstring& registryPath, const Catalogue& catalogue) {
    const RegKey key = OpenClientKey(registryPath);
    const std::optional<std::uint32_t> version =
        QueryNumberValue(key.get(), kAcceptedCatalogueValue);
    const std::uint32_t published =
        QueryNumberValue(key.get(), kAcceptedPublishedValue).value_or(0);
    const std::pair<std::uint32_t, std::uint32_t> age{catalogue.version, catalogue.published};
    if (version && age < std::pair{*version, published}) return false;
    if (!version || age > std::pair{*version, published}) {
        SetNumberValue(key.get(), kAcceptedCatalogueValue, catalogue.version);
        SetNumberValue(key.get(), kAcceptedPublishedValue, catalogue.published);
    }
    return true;
}

std::string ReadWhole(const std::wstring& path) {
    const FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::string content;
    char buffer[65536];
    DWORD read = 0;
    while (file && ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0)
        content.append(buffer, read);
    return content;
}

std::optional<std::uint64_t> FileSizeAt(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

std::string ReadAndDelete(const std::string& path) {
    const std::wstring wide = Widen(path);
    std::string content = ReadWhole(wide);
    DeleteFileW(wide.c_str());
    return content;
}

}  // namespace

SignedFetch::SignedFetch(RunContext& run, TransferQueue& transfers)
    : run_(run), transfers_(transfers) {}

SignedFetch::~SignedFetch() = default;

bool SignedFetch::AcceptCatalogue() {
    const std::string_view key = BuildPublicKey();
    if (key.empty() || catalogue_) return true;
    std::string fetched[2];
    const char* const names[2] = {kCatalogueName, kCatalogueSignatureName};
    for (int i = 0; i < 2; ++i) {
        const std::string local = run_.versions->gameFolder + names[i];
        const FetchEnd fetchedOne = FetchWhileAnswering(run_, names[i], local);
        if (fetchedOne == FetchEnd::kStopped) return false;
        if (fetchedOne == FetchEnd::kFailed) {
            run_.log.Line(std::string("fetch of ") + names[i] +
                          " failed: " + FetchFailureCause(run_));
            DeleteFileW(Widen(local).c_str());
            return false;
        }
        fetched[i] = ReadAndDelete(local);
    }
    std::optional<Catalogue> catalogue = OpenSignedCatalogue(key, fetched[0], fetched[1]);
    if (!catalogue || !AcceptCatalogueAge(run_.setup.registryPath, *catalogue)) {
        run_.log.Line("catalogue refused: its signature or age");
        return false;
    }
    run_.log.Line("catalogue " + std::to_string(catalogue->version) + " accepted");
    catalogue_ = std::make_unique<Catalogue>(std::move(*catalogue));
    transfers_.HashTransfers();
    return true;
}

bool SignedFetch::FetchedFileIsGenuine(const std::string& remote, const std::string& local) {
    if (!catalogue_) return true;
    const std::wstring path = Widen(local);
    // What a transfer wrote was hashed on the way. A file of another size at its path now is not
    // what it wrote: that one, and every file not fetched by a transfer, is read here.
    std::optional<FileDigest> digest = transfers_.TakeWrittenDigest(local);
    if (!digest || FileSizeAt(path) != digest->size) digest = DigestOfFile(path);
    if (DigestMatchesCatalogue(*catalogue_, remote, digest)) return true;
    run_.log.Line("not the listed file: " + remote);
    DeleteFileW(path.c_str());
    return false;
}

bool SignedFetch::KeptFileIsGenuine(const std::string& remote,
                                    const std::optional<FileDigest>& digest) const {
    return !catalogue_ || DigestMatchesCatalogue(*catalogue_, remote, digest);
}

bool SignedFetch::KeepFetchedFile(const std::string& remote, const std::string& local) {
    if (FetchedFileIsGenuine(remote, local)) return true;
    // Archives that passed and still wait for their turn are not applied either: nothing after a
    // refused archive is. They stay for the next run, which checks them again.
    transfers_.ForgetQueuedArchives();
    run_.FailRun(kMsgDownloadFailed);
    return false;
}

bool SignedFetch::FetchGameExecutable() {
    if (!catalogue_) {
        // Its result does not matter, unless a close stopped it.
        return FetchWhileAnswering(run_, kGameExe, kGameExe) != FetchEnd::kStopped;
    }
    // The executable the game starts with is replaced only by the listed one.
    if (FetchWhileAnswering(run_, kGameExe, kStagedGameExe) == FetchEnd::kStopped) return false;
    if (!KeepFetchedFile(kGameExe, kStagedGameExe)) return false;
    MoveFileExW(Widen(kStagedGameExe).c_str(), Widen(kGameExe).c_str(), MOVEFILE_REPLACE_EXISTING);
    return true;
}

}  // namespace svt
