/*
 * Keeps the installed client's version state under a registry key of HKEY_CURRENT_USER and plans
 * this run's patch from the server manifest. ReadGameFolder comes first and only reads.
 * LoadRegistryState then creates or opens the key and holds it open for the Store methods, which
 * all write through it. ReadManifest fills the server fields and the plan, and file paths are
 * built on the game folder found first.
 */
#include "version/version_manager.h"

#include <windows.h>

#include <string>
#include <utility>

#include "framework/text.h"
#include "framework/unique_handle.h"
#include "version/patch_planner.h"
#include "version/registry_values.h"
#include "version/update_manifest.h"

namespace svt {

namespace {

// 12: the terminating zero that sizeof counts is left out.
constexpr std::size_t kGameExeNameLength = sizeof(kGameExeName) - 1;

// Opens without creating, so that reading the game folder writes nothing to the registry.
RegKey OpenExistingKey(const std::wstring& path) {
    RegKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, key.put()) !=
        ERROR_SUCCESS)
        key.release();
    return key;
}

RegKey CreateOrOpenKey(const std::wstring& path) {
    RegKey key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, key.put(), nullptr) != ERROR_SUCCESS)
        key.release();
    return key;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// "C:\..." or "\\server\share\...": a path that does not depend on the current drive or folder.
bool IsAbsolutePath(const std::wstring& path) {
    // "C:\x" counts, but the drive-relative "C:x" does not; "\\\x" is refused as a network path.
    const bool drive =
        path.size() >= 3 && iswalpha(path[0]) && path[1] == L':' && IsSeparator(path[2]);
    const bool network =
        path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2]);
    return drive || network;
}

bool IsExistingFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool IsUsableGameFolder(const std::wstring& folder) {
    // GameFilePath appends names directly, hence the trailing separator; the file-system check
    // runs last.
    return !folder.empty() && IsSeparator(folder.back()) && IsAbsolutePath(folder) &&
           IsExistingFolder(folder);
}

std::wstring GameFolderFromExePath(const std::wstring& exePath) {
    // The last 12 characters are cut without being compared: "C:\Games\Sorvanta.exe" (21
    // characters) gives "C:\Games\".
    if (exePath.size() <= kGameExeNameLength) return {};
    return exePath.substr(0, exePath.size() - kGameExeNameLength);
}

VersionManager::VersionManager(std::wstring registryPath)
    : registryPath_(std::move(registryPath)) {}

bool VersionManager::ReadGameFolder() {
    const RegKey key = OpenExistingKey(registryPath_);
    const auto exePath = QueryTextValue(key.get(), L"PATH");
    const std::wstring folder = exePath ? GameFolderFromExePath(*exePath) : std::wstring();
    gameFolder = IsUsableGameFolder(folder) ? Narrow(folder) : std::string();
    return GameFolderUsable();
}

void VersionManager::LoadRegistryState() {
    registryKey_ = CreateOrOpenKey(registryPath_);
    if (!registryKey_) {
        registryUsable = false;
        return;
    }
    const HKEY key = registryKey_.get();

    if (const auto value = QueryNumberValue(key, L"PatcherVersion")) {
        patcherVersion = *value;
    } else {
        patcherVersion = 0;
        // Written back for later runs; a missing VERSION or CHECKVERSION takes its default
        // unwritten.
        SetNumberValue(key, L"PatcherVersion", 0);
    }

    clientVersion = QueryNumberValue(key, L"VERSION").value_or(kDefaultClientVersion);

    if (const auto value = QueryNumberValue(key, L"AUTOSTART")) {
        autoStart = *value;
    } else {
        // Writes the in-memory value, 0 unless already set, so that the key holds AUTOSTART from
        // now on.
        StoreAutoStart(autoStart);
    }

    checkVersion = QueryNumberValue(key, L"CHECKVERSION").value_or(kDefaultClientVersion);
}

std::uint32_t VersionManager::NormalizeAutoStart() {
    const std::uint32_t asRead = autoStart;
    StoreAutoStart(asRead == 1 ? 1 : 0);
    return asRead;
}

void VersionManager::StoreVersion(std::uint32_t version) {
    // The second write is skipped when the first fails, so CEHCKVERSION never moves without
    // VERSION.
    if (SetNumberValue(registryKey_.get(), L"VERSION", version))
        SetNumberValue(registryKey_.get(), L"CEHCKVERSION", checkVersion);
}

bool VersionManager::WriteVersionFile(std::uint32_t version) {
    const std::wstring path = Widen(GameFilePath(kVersionFileName));
    const FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    const std::string digits = std::to_string(version);
    DWORD written = 0;
    // No newline follows: 6012 becomes exactly the four bytes "6012".
    return WriteFile(file.get(), digits.data(), static_cast<DWORD>(digits.size()), &written,
                     nullptr) &&
           written == digits.size();
}

bool VersionManager::StoreAutoStart(std::uint32_t value) {
    if (!SetNumberValue(registryKey_.get(), L"AUTOSTART", value)) return false;
    autoStart = value;
    return true;
}

bool VersionManager::StorePatcherVersion() {
    // manifestPatcherVersion is 0 until ReadManifest has read a valid manifest.
    return SetNumberValue(registryKey_.get(), L"PatcherVersion", manifestPatcherVersion);
}

bool VersionManager::ReadManifest() {
    // Cleared first so that a plan from an earlier call never outlives a failing one.
    patchPlan.clear();
    patchCount = 0;
    clientAheadOfServer = false;

    const std::string path = GameFilePath(kManifestFileName);
    manifestOversized = !ManifestSizeIsSane(path);
    if (manifestOversized) {
        planState = PLAN_INVALID;
        return false;
    }
    const UpdateManifest manifest = ReadUpdateManifest(path);
    if (!IsValidServerVersion(manifest.server)) {
        planState = PLAN_INVALID;
        return false;
    }
    gameCode = manifest.gameCode;
    manifestPatcherVersion = manifest.patcherVersion;
    exeSize = manifest.exeSize;

    const std::set<std::uint32_t> archives = ManifestArchiveVersions(path);
    PatchPlan plan = PlanPatch(clientVersion, manifest.server, [&archives](std::uint32_t version) {
        return archives.count(version) > 0;
    });
    serverVersion = plan.serverVersion;
    planState = plan.state;
    clientAheadOfServer = plan.clientAhead;
    // clientMajor keeps its earlier value when the plan could not tell the client's major.
    if (plan.clientMajorKnown) clientMajor = plan.clientMajor;
    if (plan.state == PLAN_PATCH) {
        patchPlan = std::move(plan.archives);
        patchCount = static_cast<std::int32_t>(patchPlan.size());
        // Only a patch plan moves clientVersion; PLAN_LATEST and PLAN_INVALID leave it as loaded.
        clientVersion = serverVersion;
    }
    return plan.succeeded();
}

std::string VersionManager::GameFilePath(const std::string& name) const {
    // With no folder, "Update.ini" becomes ".\Update.ini"; with "C:\Games\" it is
    // "C:\Games\Update.ini".
    return (gameFolder.empty() ? std::string(".\\") : gameFolder) + name;
}

}  // namespace svt
