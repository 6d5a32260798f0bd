// The installed client's version state and the patch plan of this run.
//
// The state lives in 32-bit values under HKCU\Software\SORVANTA:
//   PATH            full file name of the game executable (written by the client's installer)
//   PatcherVersion  version of the installed patcher
//   VERSION         installed client version (default 6000)
//   AUTOSTART       1 = start the game by itself when the patch run succeeds
//   CHECKVERSION    read into checkVersion (default 6000; written by the installer)
//   CEHCKVERSION    written with checkVersion after every successful write of VERSION. The
//                   name is misspelt, but it is the name stored on installed clients: keep it.
// Versions are major * 1000 + minor, compared unsigned.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/unique_handle.h"
#include "version/plan_state.h"
#include "version/update_file_info.h"

namespace svt {

inline constexpr wchar_t kClientRegistryPath[] = L"Software\\SORVANTA";
inline constexpr std::uint32_t kDefaultClientVersion = 6000;
inline constexpr char kGameExeName[] = "Sorvanta.exe";
inline constexpr char kManifestFileName[] = "Update.ini";
inline constexpr char kVersionFileName[] = "VERSION.CFG";

class VersionManager {
  public:
    // `registryPath` is below HKEY_CURRENT_USER. Only tests pass another path than the real one.
    explicit VersionManager(std::wstring registryPath = kClientRegistryPath);
    virtual ~VersionManager() = default;
    VersionManager(const VersionManager&) = delete;
    VersionManager& operator=(const VersionManager&) = delete;

    // First step of loading: the game folder from "PATH" (the executable's full name without
    // "Sorvanta.exe"). It must be an absolute path to an existing folder; otherwise (the key or
    // the value missing, no folder before the name as in "\Sorvanta.exe", a relative or
    // drive-relative path, a folder that does not exist) the game folder stays empty and the
    // result is false: the client must be reinstalled, and nothing may be written meanwhile.
    bool ReadGameFolder();

    // Whether ReadGameFolder found a folder to work in.
    bool GameFolderUsable() const { return !gameFolder.empty(); }

    // Loading step 2 onwards; step 1 is ReadGameFolder, which the patch run calls earlier.
    // Creates or opens the key and keeps it open, then reads PatcherVersion, VERSION,
    // AUTOSTART and CHECKVERSION with their defaults.
    // When the key cannot be created registryUsable turns false and every number stays 0.
    void LoadRegistryState();

    // Stores AUTOSTART as 1 when it is exactly 1, else 0, and returns the value as it was read:
    // any other non-zero value starts the game this once and is stored as 0.
    std::uint32_t NormalizeAutoStart();

    // VERSION := clientVersion, then CEHCKVERSION := checkVersion if the first write worked.
    // Callers store only when the patcher is current. Failures leave the stored version as is.
    void StoreVersion() { StoreVersion(clientVersion); }
    // The same with another version (a step of the plan); clientVersion stays as it is.
    void StoreVersion(std::uint32_t version);

    // Creates or truncates VERSION.CFG in the game folder with clientVersion in decimal.
    bool WriteVersionFile() { return WriteVersionFile(clientVersion); }
    bool WriteVersionFile(std::uint32_t version);

    // AUTOSTART := value; autoStart follows only when the write succeeded.
    bool StoreAutoStart(std::uint32_t value);

    // PatcherVersion := manifestPatcherVersion.
    bool StorePatcherVersion();

    // Reads Update.ini from the game folder and plans the patch archives from clientVersion to
    // the server's version. True for PLAN_PATCH and PLAN_LATEST. With PLAN_PATCH clientVersion
    // already holds the target version (in memory only). Each call starts from an empty plan.
    // A manifest whose version is not one (a minor of 1000 or more, above kMaxServerVersion)
    // gives PLAN_INVALID and changes no field but the plan state. A valid manifest whose version
    // is below clientVersion gives PLAN_INVALID with clientAheadOfServer set.
    bool ReadManifest();

    bool PatcherIsCurrent() const { return patcherVersion >= manifestPatcherVersion; }

    // A file of the game folder by name. With no known game folder the current directory is
    // used explicitly, since the INI functions would look in the Windows folder for a bare name.
    std::string GameFilePath(const std::string& name) const;

    bool registryUsable = true;
    std::uint32_t autoStart = 0;
    PlanState planState = PLAN_NONE;
    // Set by ReadManifest: the manifest is sound, but the recorded client version is above the
    // server's (serverVersion). The client is not broken: the file check can bring it to the
    // server's build, after which serverVersion is the version to record.
    bool clientAheadOfServer = false;
    // Set by ReadManifest: the manifest is larger than any real one and was not read
    // (PLAN_INVALID).
    bool manifestOversized = false;
    std::uint32_t clientVersion = 0;
    std::uint32_t serverVersion = 0;
    std::string gameFolder;  // UTF-8; ends with a backslash, or empty
    std::string gameCode;
    std::string gameExeName;
    std::uint32_t exeSize = 0;
    std::int32_t patchCount = 0;
    std::uint32_t clientMajor = 0;
    std::vector<UpdateFileInfo> patchPlan;  // oldest first
    std::uint32_t checkVersion = 0;
    std::uint32_t patcherVersion = 0;
    std::uint32_t manifestPatcherVersion = 0;

  private:
    std::wstring registryPath_;
    RegKey registryKey_;
};

// The game folder from the executable's full name: the name without its last 12 characters
// (the length of "Sorvanta.exe"); empty when it is not longer than that.
std::wstring GameFolderFromExePath(const std::wstring& exePath);

// An absolute path ("C:\..." or "\\server\share\...") of an existing folder, ending with a
// separator.
bool IsUsableGameFolder(const std::wstring& folder);

}  // namespace svt
