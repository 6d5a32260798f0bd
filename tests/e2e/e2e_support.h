// The end-to-end tests' world: the published sample history served by nginx, an installed client
// in a folder of its own with its registry values, and patcher.exe started on it for real.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace svt::e2e {

using namespace std::chrono_literals;

// The served tree (www), its untouched copy and the client history it was published from.
std::wstring ServedPath(const std::wstring& relative);  // below www\svtpatch\sorvanta
std::wstring HistoryPath(const std::wstring& relative);

// Copies a folder's files and subfolders into another folder (created when missing).
void CopyTree(const std::wstring& from, const std::wstring& to);

// Changes to the served tree that undo themselves.
class ServedTreeChange {
  public:
    ServedTreeChange() = default;
    ~ServedTreeChange();
    ServedTreeChange(const ServedTreeChange&) = delete;
    ServedTreeChange& operator=(const ServedTreeChange&) = delete;

    // The served file NAME (below svtpatch\sorvanta) goes missing.
    void Remove(const std::wstring& name);
    // Replaces the served file's bytes.
    void Replace(const std::wstring& name, const std::string& bytes);
    // Sets a value in the served Update.ini.
    void SetManifestValue(const wchar_t* section, const wchar_t* key, const std::wstring& value);
    // Routes the file through the fault server: "cut", "slow" or "stall"; or has nginx itself
    // send it slowly: "throttle" (256 KiB per second).
    void Fault(const wchar_t* mode, const std::wstring& name);
    // Signs the served tree as it now stands with the build's test key (a new catalogue).
    bool Resign();

  private:
    void Backup(const std::wstring& name);
    std::vector<std::wstring> backedUp_;
    std::vector<std::wstring> markers_;
};

struct RegistryState {
    std::optional<DWORD> version, checkVersion, cehckVersion, patcherVersion, autoStart,
        catalogueVersion;
};

// An installed client: its files, patcher.exe beside them, and HKCU\Software\SORVANTA.
class InstalledClient {
  public:
    // `version` names a build of the history ("6001"); an empty one installs no client files.
    // `folder` defaults to a fresh folder below the build's e2e folder.
    InstalledClient(const std::wstring& version, DWORD registryVersion, DWORD autoStart,
                    const std::wstring& folder = L"");
    ~InstalledClient();
    InstalledClient(const InstalledClient&) = delete;
    InstalledClient& operator=(const InstalledClient&) = delete;

    const std::wstring& folder() const { return folder_; }
    std::wstring operator/(const std::wstring& name) const { return folder_ + L"\\" + name; }
    // Every file's name below the folder ("DATA\x"), sorted.
    std::vector<std::wstring> Files() const;

    // Puts another executable of the build in the place of patcher.exe ("tests\\e2e\\x.exe").
    void InstallPatcher(const std::wstring& buildRelative) const;

    void SetRegistry(const wchar_t* name, DWORD value) const;
    RegistryState Registry() const;

  private:
    std::wstring folder_;
    bool ownsFolder_;
};

// A real patcher run on an installed client.
class PatcherRun {
  public:
    PatcherRun(const InstalledClient& client, const std::string& ticket,
               const std::wstring& executable = L"patcher.exe");

    DWORD pid() const { return process_.id(); }
    // The patcher's main window (a dialog that is not a message box); null on time-out.
    HWND MainWindow(std::chrono::milliseconds timeout = 30s);
    // The next message box of the patcher; null on time-out.
    HWND MessageBox(std::chrono::milliseconds timeout = 30s);
    // Waits for a message box, records its text, answers it; returns the text.
    std::string Answer(int button, std::chrono::milliseconds timeout = 30s);
    // Waits for the end; STILL_ACTIVE on time-out.
    DWORD Wait(std::chrono::milliseconds timeout = 60s) { return process_.Wait(timeout); }
    // Ends the process outright, as a task manager or a crash would.
    void Kill() { process_.Kill(); }

    // The texts of every message box answered so far.
    const std::vector<std::string>& messages() const { return messages_; }

  private:
    test::ChildProcess process_;
    std::vector<std::string> messages_;
};

// Runs the patcher until it ends, answering every message box with OK and recording its text.
struct RunResult {
    DWORD exitCode;
    std::vector<std::string> messages;
};
RunResult RunToEnd(const InstalledClient& client, const std::string& ticket,
                   const std::wstring& executable = L"patcher.exe",
                   std::chrono::milliseconds timeout = 90s);

// What the stand-in game recorded when it was started: "args=..." and "cwd=..." lines.
std::optional<std::string> GameStartRecord(const InstalledClient& client,
                                           std::chrono::milliseconds wait = 10s);

// The requests the patch server logged from the moment of construction on.
class ServerLog {
  public:
    ServerLog();
    // Request paths below /svtpatch/sorvanta/ in order (GET and HEAD), e.g. "package/DATA/x.pak".
    std::vector<std::string> Requests() const;
    // The body bytes sent for one such path, over all its requests (a broken one included).
    std::uint64_t BytesSent(const std::string& path) const;

  private:
    size_t start_;
};

// Runs a shell command of the host system (outside Wine) and waits for it; true when it
// exited with 0. Used for what only the host can do, such as mounting a small file system.
bool RunHostCommand(const std::string& command);

// The host path of a Windows path on Wine's drive Z: ("Z:\a\b" -> "/a/b").
std::string HostPath(const std::wstring& windowsPath);

// The text of a static control of the main window.
std::string ControlText(HWND window, int id);

}  // namespace svt::e2e
