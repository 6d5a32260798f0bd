// The application manifest embedded in patcher.exe: what it asks for, that the system takes it
// (the standard controls of version 6 come with it), and how the settings dialog and a message
// box look with those controls. Screenshots of both land in the build folder.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cwctype>
#include <string>

#include "framework/resource_data.h"
#include "framework/text.h"
#include "skin/global.h"
#include "tests/skin/control_windows.h"
#include "tests/support/test_support.h"
#include "ui/option_pop_wnd.h"

namespace svt {
namespace {

using namespace std::chrono_literals;

std::wstring PatcherPath() { return test::BuildPath(L"app\\patcher.exe"); }

std::string EmbeddedManifest() {
    HMODULE image = LoadLibraryExW(PatcherPath().c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!image) return {};
    std::string text;
    if (HRSRC found = FindResourceW(image, CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST)) {
        const void* bytes = LockResource(LoadResource(image, found));
        if (bytes) text.assign(static_cast<const char*>(bytes), SizeofResource(image, found));
    }
    FreeLibrary(image);
    return text;
}

TEST(ManifestTest, AsksForCommonControls6TheInvokersRightsTheSupportedSystemsAndDpiAwareness) {
    const std::string manifest = EmbeddedManifest();
    ASSERT_FALSE(manifest.empty()) << "patcher.exe has no manifest";
    for (const char* wanted :
         {"name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
          "publicKeyToken=\"6595b64144ccf1df\"", "level=\"asInvoker\"", "uiAccess=\"false\"",
          "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",
          ">PerMonitorV2, PerMonitor</dpiAwareness>", ">true/pm</dpiAware>"})
        EXPECT_NE(manifest.find(wanted), std::string::npos) << wanted;
}

// This test program carries the same manifest as patcher.exe: the loader gives it what the
// manifest asks for before the first library is loaded, as it does for the patcher. Version 6
// comes from its side-by-side assembly, not from the system folder (whose library may report
// the same version number).
std::wstring CommonControlsPath() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(GetModuleHandleW(L"comctl32.dll"), path, MAX_PATH);
    std::wstring lower = path;
    for (wchar_t& c : lower) c = towlower(c);
    return lower;
}

TEST(ManifestTest, TheLoaderTakesTheStandardControlsOfVersion6) {
    const std::wstring path = CommonControlsPath();
    EXPECT_NE(path.find(L"\\winsxs\\"), std::wstring::npos) << Narrow(path);
    EXPECT_NE(path.find(L"microsoft.windows.common-controls_"), std::wstring::npos) << Narrow(path);
    EXPECT_NE(path.find(L"_6.0."), std::wstring::npos) << Narrow(path);
}

void SaveShot(HWND window, const wchar_t* name) {
    RECT place{};
    GetWindowRect(window, &place);
    test::SaveCapture(test::CaptureScreen(place), test::BuildPath(name));
}

TEST(ManifestLookTest, SettingsDialogScreenshot) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    GlobalSkin().UseSkinFolder(Narrow(test::BuildPath(L"app")), GetModuleHandleW(nullptr));
    GlobalSkin().SetSkinColours();
    bool shown = false;
    test::LookedAt<COptionPopWnd> dialog;
    dialog.look = [&](HWND hwnd) {
        shown = true;
        test::PumpFor(300ms);
        SaveShot(hwnd, L"manifest-settings.bmp");
    };
    dialog.DoModal();
    GlobalSkin().UseSkinFolder("C:\\no-skin", nullptr);
    EXPECT_TRUE(shown);
}

bool g_boxShot = false;

void CALLBACK ShootMessageBox(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    HWND box = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM found) {
            if (!test::IsMessageBox(window)) return TRUE;
            *reinterpret_cast<HWND*>(found) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&box));
    if (!box) return;
    RedrawWindow(box, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    GdiFlush();
    SaveShot(box, L"manifest-message-box.bmp");
    g_boxShot = true;
    test::PressButton(box, IDOK);
}

TEST(ManifestLookTest, MessageBoxScreenshot) {
    SetTimer(nullptr, 0, 500, ShootMessageBox);
    MessageBoxW(nullptr, L"패치 서버에 연결할 수 없습니다.\n잠시 후 다시 시도해 주세요.",
                L"Sorvanta Patcher", MB_OK | MB_ICONWARNING);
    EXPECT_TRUE(g_boxShot);
}

}  // namespace
}  // namespace svt
