/*
 * Sets up and drives the end-to-end world: paths below the build's e2e folder, a client folder
 * with its HKCU values, temporary edits to the served tree, running patcher processes, and nginx's
 * access log. ServedTreeChange copies each served file once before its first change and puts the
 * copies back, and deletes its fault markers, when destroyed. InstalledClient clears the registry
 * key and its folder on construction and again on destruction, deleting the folder only when it
 * chose it. Windows and message boxes are found by polling the process's dialogs. ServerLog reads
 * only the log written after its construction. Host commands go through Wine's start.exe, and
 * their exit status returns in a file.
 */
#include "tests/e2e/e2e_support.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "framework/text.h"

namespace svt::e2e {

namespace {

// Constructor, destructor, SetRegistry and Registry all work on this one key, so each client
// replaces any other's values.
constexpr wchar_t kRegistryPath[] = L"Software\\SORVANTA";
constexpr wchar_t kCatalogue[] = L"Catalogue.txt";
constexpr wchar_t kCatalogueSignature[] = L"Catalogue.sig";

// Every e2e path is resolved below the build folder's e2e subfolder.
std::wstring E2ePath(const std::wstring& relative) { return test::BuildPath(L"e2e\\" + relative); }

// Everything before the last backslash; with no backslash, the substring length is npos and the
// whole path comes back.
std::wstring ParentOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

// Starts at index 3 to pass over a drive prefix such as "Z:"; for "Z:\a\b" it creates "Z:\a" at
// the next backslash and then "Z:\a\b" at the end. Failures, such as a folder that already exists,
// are ignored.
void CreateFolders(const std::wstring& folder) {
    for (size_t i = 3; i <= folder.size(); ++i)
        if (i == folder.size() || folder[i] == L'\\')
            CreateDirectoryW(folder.substr(0, i).c_str(), nullptr);
}

// Recurses into subfolders and appends only files, as paths relative to root joined with
// backslashes; a folder that cannot be listed adds nothing.
void ListFiles(const std::wstring& root, const std::wstring& relative,
               std::vector<std::wstring>& out) {
    WIN32_FIND_DATAW data;
    const std::wstring base = relative.empty() ? root : root + L"\\" + relative;
    HANDLE find = FindFirstFileW((base + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring child = relative.empty() ? name : relative + L"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ListFiles(root, child, out);
        else
            out.push_back(child);
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

// Polls the process's dialogs every 20 ms and returns the first whose message-box status matches;
// the do-while checks once even with a zero timeout, which RunToEnd relies on.
HWND WaitForTopLevel(DWORD pid, bool messageBox, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        for (HWND window : test::WindowsOfProcess(pid, L"#32770"))
            if (test::IsMessageBox(window) == messageBox) return window;
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return nullptr;
}

// Gives nullopt when the value is missing or its size is not four bytes; the registry type is not
// checked.
std::optional<DWORD> QueryDword(HKEY key, const wchar_t* name) {
    DWORD value = 0, size = sizeof value, type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        size != sizeof value)
        return std::nullopt;
    return value;
}

}  // namespace

std::wstring ServedPath(const std::wstring& relative) {
    return E2ePath(L"www\\svtpatch\\sorvanta\\" + relative);
}

std::wstring HistoryPath(const std::wstring& relative) { return E2ePath(L"history\\" + relative); }

// Existing target files are overwritten, and failed copies are ignored.
void CopyTree(const std::wstring& from, const std::wstring& to) {
    std::vector<std::wstring> files;
    ListFiles(from, L"", files);
    CreateFolders(to);
    for (const std::wstring& file : files) {
        const std::wstring target = to + L"\\" + file;
        CreateFolders(ParentOf(target));
        CopyFileW((from + L"\\" + file).c_str(), target.c_str(), FALSE);
    }
}

// --- Served tree changes ---------------------------------------------------------------------

ServedTreeChange::~ServedTreeChange() {
    // Markers go first, then each backed-up file is deleted and its backup moved back, which also
    // restores a removed file.
    for (const std::wstring& marker : markers_) DeleteFileW(marker.c_str());
    for (const std::wstring& name : backedUp_) {
        const std::wstring served = ServedPath(name);
        DeleteFileW(served.c_str());
        MoveFileW((served + L".e2e-backup").c_str(), served.c_str());
    }
}

void ServedTreeChange::Backup(const std::wstring& name) {
    // Only the first backup of a name is kept, so the restored bytes are those from before any
    // change; a second copy would save already-changed bytes.
    if (std::find(backedUp_.begin(), backedUp_.end(), name) != backedUp_.end()) return;
    const std::wstring served = ServedPath(name);
    CopyFileW(served.c_str(), (served + L".e2e-backup").c_str(), FALSE);
    backedUp_.push_back(name);
}

void ServedTreeChange::Remove(const std::wstring& name) {
    Backup(name);
    DeleteFileW(ServedPath(name).c_str());
}

void ServedTreeChange::Replace(const std::wstring& name, const std::string& bytes) {
    Backup(name);
    test::WriteFileBytes(ServedPath(name), bytes);
}

// The served Update.ini is backed up before WritePrivateProfileStringW edits it in place.
void ServedTreeChange::SetManifestValue(const wchar_t* section, const wchar_t* key,
                                        const std::wstring& value) {
    Backup(L"Update.ini");
    WritePrivateProfileStringW(section, key, value.c_str(), ServedPath(L"Update.ini").c_str());
}

void ServedTreeChange::Fault(const wchar_t* mode, const std::wstring& name) {
    // The fault is requested by an empty file at the same relative path below www\faults\MODE; the
    // destructor deletes it.
    const std::wstring marker =
        E2ePath(std::wstring(L"www\\faults\\") + mode + L"\\svtpatch\\sorvanta\\" + name);
    CreateFolders(ParentOf(marker));
    test::WriteFileBytes(marker, "");
    markers_.push_back(marker);
}

// Both catalogue files are backed up first, because signing the served tree writes new ones; the
// signer's output is discarded, and only its exit status counts.
bool ServedTreeChange::Resign() {
    Backup(kCatalogue);
    Backup(kCatalogueSignature);
    const std::string sign = HostPath(test::BuildPath(L"tools\\native\\svt-sign"));
    const std::string key = HostPath(test::BuildPath(L"tests\\e2e\\key\\operator.pem"));
    const std::string www = HostPath(E2ePath(L"www"));
    return RunHostCommand("'" + sign + "' --key '" + key + "' '" + www + "' >/dev/null");
}

// --- Installed client ------------------------------------------------------------------------

InstalledClient::InstalledClient(const std::wstring& version, DWORD registryVersion,
                                 DWORD autoStart, const std::wstring& folder)
    : ownsFolder_(folder.empty()) {
    // The process id plus a counter shared by every instance gives each client its own folder,
    // such as "clients\1234-0" and then "clients\1234-1".
    static std::atomic<int> counter{0};
    folder_ = folder.empty() ? E2ePath(L"clients\\" + std::to_wstring(GetCurrentProcessId()) +
                                       L"-" + std::to_wstring(counter++))
                             : folder;
    // Removes whatever an earlier run left in the folder before filling it.
    test::RemoveTree(folder_);
    CreateFolders(folder_);
    if (!version.empty()) CopyTree(HistoryPath(version), folder_);
    CopyFileW(test::BuildPath(L"app\\patcher.exe").c_str(), (folder_ + L"\\patcher.exe").c_str(),
              FALSE);

    // The key is deleted and recreated so that no value from an earlier test survives; the PATH
    // string's size counts its terminating null: (length + 1) × 2 bytes.
    RegDeleteTreeW(HKEY_CURRENT_USER, kRegistryPath);
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, kRegistryPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    nullptr);
    const std::wstring exePath = folder_ + L"\\Sorvanta.exe";
    RegSetValueExW(key, L"PATH", 0, REG_SZ, reinterpret_cast<const BYTE*>(exePath.c_str()),
                   static_cast<DWORD>((exePath.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    SetRegistry(L"VERSION", registryVersion);
    SetRegistry(L"PatcherVersion", 1);
    SetRegistry(L"AUTOSTART", autoStart);
    SetRegistry(L"CHECKVERSION", 6000);
}

// The registry key always goes; a folder the caller supplied stays.
InstalledClient::~InstalledClient() {
    RegDeleteTreeW(HKEY_CURRENT_USER, kRegistryPath);
    if (ownsFolder_) test::RemoveTree(folder_);
}

std::vector<std::wstring> InstalledClient::Files() const {
    std::vector<std::wstring> files;
    ListFiles(folder_, L"", files);
    std::sort(files.begin(), files.end());
    return files;
}

void InstalledClient::InstallPatcher(const std::wstring& buildRelative) const {
    CopyFileW(test::BuildPath(buildRelative).c_str(), (folder_ + L"\\patcher.exe").c_str(), FALSE);
}

// Creates the key if needed; if that fails, the value is silently not written.
void InstalledClient::SetRegistry(const wchar_t* name, DWORD value) const {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kRegistryPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

// Every field stays nullopt when the key is missing; CHECKVERSION and CEHCKVERSION are read as two
// separate values.
RegistryState InstalledClient::Registry() const {
    RegistryState state;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRegistryPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return state;
    state.version = QueryDword(key, L"VERSION");
    state.checkVersion = QueryDword(key, L"CHECKVERSION");
    state.cehckVersion = QueryDword(key, L"CEHCKVERSION");
    state.patcherVersion = QueryDword(key, L"PatcherVersion");
    state.autoStart = QueryDword(key, L"AUTOSTART");
    state.catalogueVersion = QueryDword(key, L"CatalogueVersion");
    RegCloseKey(key);
    return state;
}

// --- Patcher runs ----------------------------------------------------------------------------

PatcherRun::PatcherRun(const InstalledClient& client, const std::string& ticket,
                       const std::wstring& executable)
    : process_(client / executable, Widen(ticket), client.folder()) {}

HWND PatcherRun::MainWindow(std::chrono::milliseconds timeout) {
    return WaitForTopLevel(pid(), false, timeout);
}

HWND PatcherRun::MessageBox(std::chrono::milliseconds timeout) {
    return WaitForTopLevel(pid(), true, timeout);
}

// The placeholder text returned when no box appears is not added to messages_.
std::string PatcherRun::Answer(int button, std::chrono::milliseconds timeout) {
    HWND box = MessageBox(timeout);
    if (!box) return "<no message box>";
    const std::string text = test::MessageBoxText(box);
    messages_.push_back(text);
    test::PressButton(box, button);
    // Wait until this box is gone so that the next call finds the next one.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (IsWindow(box) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    return text;
}

// Checks for an exit every 50 ms and answers any open message box with OK in between; on timeout
// the returned code stays STILL_ACTIVE.
RunResult RunToEnd(const InstalledClient& client, const std::string& ticket,
                   const std::wstring& executable, std::chrono::milliseconds timeout) {
    PatcherRun run(client, ticket, executable);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    DWORD code = STILL_ACTIVE;
    while (std::chrono::steady_clock::now() < deadline) {
        code = run.Wait(50ms);
        if (code != STILL_ACTIVE) break;
        if (run.MessageBox(0ms)) run.Answer(IDOK, 1s);
    }
    return {code, run.messages()};
}

std::optional<std::string> GameStartRecord(const InstalledClient& client,
                                           std::chrono::milliseconds wait) {
    const std::wstring path = client / L"game_started.txt";
    const auto deadline = std::chrono::steady_clock::now() + wait;
    do {
        // Finding the file is not enough: the short sleep gives the game time to finish writing it
        // before it is read.
        if (test::FileExists(path)) {
            std::this_thread::sleep_for(100ms);  // let the game finish writing
            return test::ReadFileBytes(path);
        }
        std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

namespace {
std::wstring AccessLog() { return E2ePath(L"nginx\\access.log"); }
}  // namespace

// Remembers the log's size now, so later reads skip every earlier line by cutting at this offset.
ServerLog::ServerLog() : start_(test::ReadFileBytes(AccessLog()).size()) {}

std::vector<std::string> ServerLog::Requests() const {
    // nginx writes its log line when the response is done; give the last one a moment.
    std::this_thread::sleep_for(200ms);
    const std::string log = test::ReadFileBytes(AccessLog()).substr(start_);
    std::vector<std::string> requests;
    // Size queries are HEAD requests, downloads GET requests; both name the file.
    const std::string marker = " /svtpatch/sorvanta/";
    // The method is the text between the quote before each match and the match, as in "GET
    // /svtpatch/sorvanta/DATA/x HTTP/1.1", which yields "DATA/x"; matches not preceded directly by
    // GET or HEAD are skipped.
    for (size_t at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1)) {
        const size_t verb = log.rfind('"', at);
        const std::string method = log.substr(verb + 1, at - verb - 1);
        if (method != "GET" && method != "HEAD") continue;
        const size_t begin = at + marker.size();
        requests.push_back(log.substr(begin, log.find(' ', begin) - begin));
    }
    return requests;
}

std::uint64_t ServerLog::BytesSent(const std::string& path) const {
    std::this_thread::sleep_for(200ms);
    const std::string log = test::ReadFileBytes(AccessLog()).substr(start_);
    // "GET /svtpatch/sorvanta/NAME HTTP/1.1" STATUS BYTES ...
    const std::string request = " /svtpatch/sorvanta/" + path + " HTTP/";
    std::uint64_t total = 0;
    // The quote after each request closes the request field; status and size follow, so "...
    // HTTP/1.1" 206 1048576" adds 1048576. Every matching request counts, and a line that does not
    // scan adds nothing.
    for (size_t at = log.find(request); at != std::string::npos; at = log.find(request, at + 1)) {
        const size_t quote = log.find('"', at);
        if (quote == std::string::npos) break;
        unsigned status = 0;
        unsigned long long bytes = 0;
        if (std::sscanf(log.c_str() + quote + 1, "%u %llu", &status, &bytes) == 2) total += bytes;
    }
    return total;
}

// Drops the two-character drive prefix and turns backslashes into slashes, so "Z:\a\b" becomes
// "/a/b"; this holds only for paths on Z:.
std::string HostPath(const std::wstring& windowsPath) {
    std::string path = Narrow(windowsPath.substr(2));
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

bool RunHostCommand(const std::string& command) {
    // Wine's start.exe runs host programs with /unix; the exit status comes back through a file.
    static std::atomic<int> counter{0};
    // The process id and a counter make each status file distinct, and the file is deleted first
    // so a stale one cannot count.
    const std::wstring status = E2ePath(L"host-status-" + std::to_wstring(GetCurrentProcessId()) +
                                        L"-" + std::to_wstring(counter++));
    DeleteFileW(status.c_str());
    const std::string script = command + "; echo $? > '" + HostPath(status) + "'";
    std::wstring line = L"start.exe /wait /unix /bin/sh -c \"" + Widen(script) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &si, &pi))
        return false;
    // Waits up to 60 s for start.exe, then up to 100 × 20 ms for the status file; only text
    // beginning with "0" counts as success.
    WaitForSingleObject(pi.hProcess, 60000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    for (int i = 0; i < 100 && !test::FileExists(status); ++i) std::this_thread::sleep_for(20ms);
    const bool ok = test::ReadFileBytes(status).rfind("0", 0) == 0;
    DeleteFileW(status.c_str());
    return ok;
}

std::string ControlText(HWND window, int id) {
    // Up to 511 characters are read, and longer text is cut off.
    wchar_t text[512] = {};
    GetDlgItemTextW(window, id, text, 512);
    return Narrow(text);
}

}  // namespace svt::e2e
