// patcher.exe started for real with valid tickets: the main window, the single-instance rule,
// a refused ticket, and executables copied into other folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <thread>

#include "framework/text.h"
#include "tests/support/test_support.h"
#include "ticket_vectors.h"

namespace svt::test {
namespace {

using namespace std::chrono_literals;

constexpr wchar_t kMainWindowTitle[] = L"Sorvanta Patcher V.46";

std::wstring PatcherExe() { return BuildPath(L"app\\patcher.exe"); }
std::wstring ValidTicket() { return Widen(kTicketVectors[0].argument); }  // key 12, @PEL

std::wstring TitleOf(HWND hwnd) {
    wchar_t title[128] = {};
    GetWindowTextW(hwnd, title, 128);
    return title;
}

// The main window of a patcher process, or null when none shows within the time.
HWND WaitForMainWindow(const ChildProcess& patcher) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    do {
        for (HWND window : WindowsOfProcess(patcher.id(), L"#32770"))
            if (TitleOf(window) == kMainWindowTitle) return window;
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return nullptr;
}

// Closes the main window the way a player does, with its close button and "Yes", and expects
// the process to end normally. The system close is ignored by design. Without a patch server
// the run fails on its own and says so; that message is acknowledged.
void CloseMainWindow(ChildProcess& patcher, HWND window) {
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(1004, BN_CLICKED), 0);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (patcher.Running() && std::chrono::steady_clock::now() < deadline) {
        for (HWND box : WindowsOfProcess(patcher.id(), L"#32770")) {
            if (!IsMessageBox(box)) continue;  // the main window itself
            PressButton(box, MessageBoxText(box) == "취소하시겠습니까?" ? IDYES : IDOK);
        }
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(patcher.Wait(5s), 0u);
}

// True when the process ends by itself within the time without ever showing a window.
bool EndsWithoutAWindow(ChildProcess& process, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (process.Running()) {
        if (!WindowsOfProcess(process.id()).empty()) return false;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return process.Wait(0ms) == 0;
}

bool MutexExists() {
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, L"Patcher");
    if (!mutex) return false;
    CloseHandle(mutex);
    return true;
}

// The window's pixels once its picture is painted (the moon near the top right is bright).
ScreenCapture CapturePainted(HWND window) {
    ScreenCapture capture;
    for (int attempt = 0; attempt < 100; ++attempt) {
        RECT area{};
        GetWindowRect(window, &area);
        capture = CaptureScreen(area);
        if (capture.width == 1024 && capture.height == 576 &&
            GetRValue(capture.at(812, 98)) > 200 && GetBValue(capture.at(812, 98)) > 200) {
            // A window not painted yet is light grey all over: the status band must be dark.
            const COLORREF band = capture.at(600, 540);
            if (GetRValue(band) + GetGValue(band) + GetBValue(band) < 120) return capture;
        }
        std::this_thread::sleep_for(100ms);
    }
    return capture;
}

TEST(StartupProcessTest, ValidTicketShowsTheMainWindowWithItsPicture) {
    ChildProcess patcher(PatcherExe(), ValidTicket());
    HWND window = WaitForMainWindow(patcher);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(MutexExists());

    RECT rect{};
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.right - rect.left, 1024);
    EXPECT_EQ(rect.bottom - rect.top, 576);
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    EXPECT_FALSE(style & WS_CAPTION);
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED);

    const ScreenCapture shot = CapturePainted(window);
    ASSERT_EQ(shot.width, 1024);
    SaveCapture(shot, BuildPath(L"tests\\app\\main_window.bmp"));
    std::set<COLORREF> colours(shot.pixels.begin(), shot.pixels.end());
    EXPECT_GT(colours.size(), 2000u) << "a picture, not a flat fill";
    const COLORREF moon = shot.at(812, 98);
    EXPECT_GT(GetGValue(moon), 200);
    const COLORREF band = shot.at(600, 540);  // the dark status band
    EXPECT_LT(GetRValue(band) + GetGValue(band) + GetBValue(band), 120);

    CloseMainWindow(patcher, window);
    EXPECT_FALSE(MutexExists()) << "the mutex outlived the patcher";
}

TEST(StartupProcessTest, ASecondStartEndsAtOnceAndAStartAfterTheFirstClosedProceeds) {
    ChildProcess first(PatcherExe(), ValidTicket());
    HWND window = WaitForMainWindow(first);
    ASSERT_NE(window, nullptr);

    ChildProcess second(PatcherExe(), ValidTicket());
    ASSERT_TRUE(second.started());
    EXPECT_TRUE(EndsWithoutAWindow(second, 30s));
    EXPECT_TRUE(first.Running());

    CloseMainWindow(first, window);
    ChildProcess third(PatcherExe(), ValidTicket());
    HWND thirdWindow = WaitForMainWindow(third);
    ASSERT_NE(thirdWindow, nullptr);
    CloseMainWindow(third, thirdWindow);
}

TEST(StartupProcessTest, ARefusedTicketNeverCreatesTheMutex) {
    ChildProcess refused(PatcherExe(), L"S00112233/77");
    HWND box = WaitForWindow(refused.id(), L"#32770", 30s);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MessageBoxText(box), "잘못된 실행입니다");
    EXPECT_FALSE(MutexExists());
    PressButton(box, IDOK);
    EXPECT_EQ(refused.Wait(30s), 0u);

    ChildProcess next(PatcherExe(), ValidTicket());
    HWND window = WaitForMainWindow(next);
    ASSERT_NE(window, nullptr);
    CloseMainWindow(next, window);
}

// --- The executable in other folders ------------------------------------------------------

struct FolderCase {
    const char* name;
    const wchar_t* folder;
    bool exitBoxOnly;  // a skin folder holding only a 30 x 20 "skin\box_exit.bmp"
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class StartupFolderTest : public testing::TestWithParam<FolderCase> {};

TEST_P(StartupFolderTest, StartsAndShowsTheMainWindow) {
    const FolderCase& c = GetParam();
    TempDir temp;
    const std::wstring folder = temp / c.folder;
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring exe = folder + L"\\patcher.exe";
    ASSERT_TRUE(CopyFileW(PatcherExe().c_str(), exe.c_str(), FALSE));
    if (c.exitBoxOnly) {
        CreateDirectoryW((folder + L"\\skin").c_str(), nullptr);
        WriteBmpFile(folder + L"\\skin\\box_exit.bmp", 30, 20, RGB(200, 40, 40));
    }
    ChildProcess patcher(exe, ValidTicket(), folder);
    HWND window = WaitForMainWindow(patcher);
    ASSERT_NE(window, nullptr);
    CloseMainWindow(patcher, window);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, StartupFolderTest,
    testing::Values(FolderCase{"WithoutSkin", L"bare", false},
                    FolderCase{"KoreanNameWithoutSkin", L"소르반타 패처", false},
                    FolderCase{"KoreanNameWithOnlyTheExitBox", L"게임 폴더", true}),
    [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace svt::test
