/*
 * Prepares Config.ini, starts the game, and writes a desktop shortcut to a web address chosen by
 * the ticket's channel. GameLauncher reads the shared run state. LaunchGame adjusts the config for
 * the primary screen and then hands the executable name and arguments to the run's start callback.
 * CreateDesktopShortcut builds the shortcut in the desktop folder with the game folder's
 * icon3.ico. Shortcuts go through the shell's COM objects, and a plain text Internet shortcut is
 * written directly when the .url object is missing or lacks the needed interfaces.
 */
#include "workflow/game_launch.h"

#include <windows.h>
#include <isguids.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cwctype>

#include "build_config.h"
#include "framework/text.h"
#include "framework/unique_handle.h"
#include "launch/message_table.h"
#include "settings/game_settings.h"
#include "version/version_manager.h"
#include "workflow/local_files.h"
#include "workflow/run_context.h"

namespace svt {

namespace {

// Reads a key of the [CONFIG] section, giving -1 when the key or the file is missing.
int ReadConfigInt(const std::wstring& path, const wchar_t* key) {
    return static_cast<int>(GetPrivateProfileIntW(L"CONFIG", key, -1, path.c_str()));
}

// COM interface pointer that releases itself.
template <typename T>
class ComPtr {
  public:
    ComPtr() = default;
    ~ComPtr() {
        if (p_) p_->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T* operator->() const { return p_; }
    T* get() const { return p_; }
    // Gives an address for CoCreateInstance or QueryInterface to fill; the destructor then
    // releases the pointer.
    void** put() { return reinterpret_cast<void**>(&p_); }

  private:
    T* p_ = nullptr;
};

class ComScope {
  public:
    // CoUninitialize is owed only when CoInitialize succeeded, and that includes the
    // already-initialised case.
    ComScope() : ok_(SUCCEEDED(CoInitialize(nullptr))) {}
    ~ComScope() {
        if (ok_) CoUninitialize();
    }

  private:
    bool ok_;
};

std::wstring LowerExtension(const std::wstring& path) {
    // A dot counts only after the last separator: "C:\a.b\link" has no extension, while "Web.URL"
    // gives ".url".
    const size_t dot = path.find_last_of(L'.');
    const size_t slash = path.find_last_of(L"\\/");
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return {};
    std::wstring ext = path.substr(dot);
    for (wchar_t& c : ext) c = static_cast<wchar_t>(std::towlower(c));
    return ext;
}

// The standard text form of an Internet shortcut, for systems without the shortcut object.
bool WriteUrlFile(const std::wstring& path, const std::string& target, const std::string& icon) {
    std::string text = "[InternetShortcut]\r\nURL=" + target + "\r\n";
    if (!icon.empty()) text += "IconFile=" + icon + "\r\nIconIndex=0\r\n";
    // CREATE_ALWAYS replaces a shortcut of the same name, and success needs every byte written.
    const FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file &&
           WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

bool SaveThroughShellLink(IShellLinkW* link, IPersistFile* file, const std::wstring& target,
                          const std::wstring& path, const std::wstring& icon) {
    link->SetPath(target.c_str());
    if (!icon.empty()) link->SetIconLocation(icon.c_str(), 0);
    wchar_t drive[_MAX_DRIVE] = {}, folder[_MAX_DIR] = {};
    _wsplitpath_s(path.c_str(), drive, _MAX_DRIVE, folder, _MAX_DIR, nullptr, 0, nullptr, 0);
    // The working directory is the shortcut's own folder, so "C:\Desk\x.lnk" gives "C:\Desk\".
    link->SetWorkingDirectory((std::wstring(drive) + folder).c_str());
    link->SetShowCmd(SW_SHOW);
    // The link is saved with its file name remembered, and any result but S_OK is a failure.
    return file->Save(path.c_str(), TRUE) == S_OK;
}

}  // namespace

void AdjustConfigForLaunch(const std::string& configPath, int screenWidth, int screenHeight) {
    const std::wstring path = Widen(configPath);
    const int mode = ReadConfigInt(path, L"WINMODE");
    // Only modes 0 and 2 are adjusted; a missing key reads -1 and stops here.
    if (mode != 0 && mode != 2) return;
    GameSettings values;
    values.windowMode = mode;
    values.width = ReadConfigInt(path, L"WIDTH");
    values.height = ReadConfigInt(path, L"HEIGHT");
    values.dxMode = 0;  // a full-screen start always goes back to DirectX 9
    // A window 120 x 90 short of the screen counts as screen-sized: on a 1920 x 1080 screen, 1800
    // x 990 becomes 1920 x 1080, and other sizes stay as they are.
    if (values.width + 120 == screenWidth && values.height + 90 == screenHeight) {
        values.width = screenWidth;
        values.height = screenHeight;
    }
    WriteGameSettings(configPath, values);
}

void StartGameExecutable(const std::string& executable, const std::string& arguments) {
    ShellExecuteW(nullptr, L"open", Widen(executable).c_str(), Widen(arguments).c_str(), nullptr,
                  SW_SHOWNORMAL);
}

std::wstring DesktopFolder() {
    // The known folder follows a desktop that the user or a policy moved elsewhere.
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Desktop, 0, nullptr, &path))) folder = path;
    CoTaskMemFree(path);
    return folder;
}

std::string ShortcutAddress(const TicketParams& ticket) {
    const char* host = config::kWebHost;
    // Later checks win. A ticket with both roviChannel and vexorChannel set gets the Vexor host,
    // and homeChannel brings back the default host over all others.
    if (ticket.roviChannel) host = config::kWebHostRovi;
    if (ticket.pelorixChannel) host = config::kWebHostPelorix;
    if (ticket.vexorChannel) host = config::kWebHostVexor;
    if (ticket.homeChannel) host = config::kWebHost;
    return std::string("http://") + host + "/";
}

bool CreateShortcut(const std::string& target, const std::string& shortcutPath,
                    const std::string& iconPath) {
    const std::wstring path = Widen(shortcutPath);
    const std::wstring extension = LowerExtension(path);
    if (extension != L".url" && extension != L".lnk") return false;

    // COM is set up before the interface pointers are declared, so they are released before it is
    // uninitialised.
    ComScope com;
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
    if (extension == L".url") {
        ComPtr<IUnknown> url;
        // Without the Internet shortcut object, the .url file is written as text.
        if (FAILED(CoCreateInstance(CLSID_InternetShortcut, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IUnknown, url.put())))
            return WriteUrlFile(path, target, iconPath);
        if (FAILED(url->QueryInterface(IID_IShellLinkW, link.put())) ||
            FAILED(url->QueryInterface(IID_IPersistFile, file.put()))) {
            // Some systems' shortcut object has no shell-link view; the file format is plain.
            return WriteUrlFile(path, target, iconPath);
        }
        return SaveThroughShellLink(link.get(), file.get(), Widen(target), path, Widen(iconPath));
    }
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                link.put())) ||
        FAILED(link->QueryInterface(IID_IPersistFile, file.put())))
        return false;
    return SaveThroughShellLink(link.get(), file.get(), Widen(target), path, Widen(iconPath));
}

// --- The run's use of them -------------------------------------------------------------------

void GameLauncher::LaunchGame() {
    const VersionManager* versions = run_.versions.get();
    if (!run_.gameReady || !versions || !versions->registryUsable) return;
    const ScreenSize screen = PrimaryScreenSize();
    AdjustConfigForLaunch(GameSettingsPath(versions->gameFolder), screen.width, screen.height);
    run_.log.Line("game started: " + versions->gameExeName);
    run_.setup.startGame(versions->gameExeName, run_.gameArguments);
}

void GameLauncher::CreateDesktopShortcut() {
    const std::wstring desktop =
        run_.setup.desktopFolder.empty() ? DesktopFolder() : run_.setup.desktopFolder;
    if (desktop.empty()) return;
    const std::string shortcut = Narrow(desktop) + "\\" + kShortcutFileName;
    std::string folder = run_.versions->gameFolder;
    // A trailing backslash is dropped so the icon path has a single separator.
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    CreateShortcut(ShortcutAddress(run_.ticket), shortcut, folder + "\\icon3.ico");
}

}  // namespace svt
