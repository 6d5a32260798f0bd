// The player's window driven with real input (xdotool on the X display): links, hover,
// dragging, the settings dialog and the keys that must not end a window.
#include <gtest/gtest.h>

#include <ostream>

#include "framework/text.h"
#include "launch/message_table.h"
#include "resources/resource_ids.h"
#include "tests/e2e/e2e_cases.h"

namespace svt::e2e {
namespace {

// FindSettings compares each dialog window's title against this text and needs an exact match.
constexpr wchar_t kSettingsTitle[] = L"소르반타 설정";

// Returns whatever RunHostCommand reports. Only the link test's click asserts on it; every other
// call goes on regardless.
bool Xdo(const std::string& arguments) { return RunHostCommand("xdotool " + arguments); }

// A window point in screen coordinates, as xdotool takes it.
std::string At(HWND window, int x, int y) {
    // GetWindowRect gives the outer rectangle in screen coordinates, so x and y count from the
    // frame's top-left corner. For example, a window at left 100, top 50 with point (600, 120)
    // gives "700 170".
    RECT place{};
    GetWindowRect(window, &place);
    return std::to_string(place.left + x) + " " + std::to_string(place.top + y);
}

RECT WindowPlace(HWND window) {
    RECT place{};
    GetWindowRect(window, &place);
    return place;
}

// An area of the window (window coordinates) as the screen shows it.
test::ScreenCapture Shot(HWND window, const RECT& area) {
    // Shifts a window-relative area by the window's corner. For example, kHomepage {0,150,204,180}
    // on a window at (100, 50) becomes the screen area {100,200,304,230}.
    RECT screen = area;
    const RECT place = WindowPlace(window);
    OffsetRect(&screen, place.left, place.top);
    return test::CaptureScreen(screen);
}

bool StaysAt(HWND window, const RECT& place) {
    const RECT now = WindowPlace(window);
    // EqualRect returns a BOOL; comparing it with FALSE turns it into a bool.
    return EqualRect(&now, &place) != FALSE;
}

bool SamePixels(const test::ScreenCapture& a, const test::ScreenCapture& b) {
    // Any single differing pixel counts as a change, so hover and focus checks see even a small
    // repaint.
    return a.pixels == b.pixels;
}

// The area once it has stopped changing: what is queued for the window has been painted.
test::ScreenCapture SettledShot(HWND window, const RECT& area) {
    // Polls every 100 ms for at most 50 rounds, about 5 s. It returns the first capture equal to
    // the one before it, or the last one taken if the area keeps changing.
    test::ScreenCapture last = Shot(window, area);
    for (int i = 0; i < 50; ++i) {
        std::this_thread::sleep_for(100ms);
        test::ScreenCapture now = Shot(window, area);
        if (SamePixels(now, last)) return now;
        last = std::move(now);
    }
    return last;
}

HWND FindSettings(DWORD pid) {
    // Only the process's windows of the standard dialog class "#32770" are examined. The first one
    // with the exact title wins, and nullptr means none was found.
    for (HWND window : test::WindowsOfProcess(pid, L"#32770")) {
        wchar_t title[64] = {};
        // Titles longer than the 64-character buffer are cut short and then cannot match.
        GetWindowTextW(window, title, 64);
        if (std::wstring(title) == kSettingsTitle) return window;
    }
    return nullptr;
}

// A ready patcher on a current client; a stand-in browser records the address it is given.
class WindowTest : public testing::Test {
  protected:
    // The browser is copied and registered before the patcher starts, so the first link click can
    // already launch it.
    void SetUp() override {
        CreateDirectoryW(browserFolder_.c_str(), nullptr);
        ASSERT_TRUE(CopyFileW(test::BuildPath(L"tools\\Sorvanta.exe").c_str(),
                              (browserFolder_ + L"\\msedge.exe").c_str(), FALSE));
        // The shell resolves the bare executable name through this entry, so a launch by name
        // reaches the copied program.
        RegisterBrowser(browserFolder_ + L"\\msedge.exe");
        // The patcher starts with the client and ticket, and SetUp waits until its window is
        // ready.
        run_ = std::make_unique<PatcherRun>(client_, kTicket);
        window_ = WaitUntilReady(*run_);
        ASSERT_NE(window_, nullptr);
        // Painted: the first link shows its picture rather than a black area.
        ASSERT_TRUE(WaitUntil([&] { return Shot(window_, kHomepage).at(20, 15) != 0; }, 10s));
        // Parking the cursor here keeps the hover from tinting the baseline captures that later
        // tests take.
        Xdo("mousemove " + At(window_, 600, 120));  // over the picture, on no button
    }

    // Deletes the registered key and any subkeys so that no test's browser entry outlives it.
    void TearDown() override { RegDeleteTreeW(HKEY_LOCAL_MACHINE, kAppPath); }

    // Where the shell looks up a program by its name, as an installed browser registers it.
    static void RegisterBrowser(const std::wstring& exe) {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, kAppPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr);
        // The default (unnamed) value holds the path, and its size in bytes counts the terminating
        // null. For example, a 30-character path gives 31 × 2 = 62 bytes.
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(exe.c_str()),
                       static_cast<DWORD>((exe.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }

    static constexpr wchar_t kAppPath[] =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe";

    // Waits up to 10 s for the record file to appear, then another 100 ms so the writer can finish
    // before the bytes are read. It returns nullopt if the file never appears.
    std::optional<std::string> BrowserRecord() {
        const std::wstring record = browserFolder_ + L"\\game_started.txt";
        if (!WaitUntil([&] { return test::FileExists(record); }, 10s)) return std::nullopt;
        std::this_thread::sleep_for(100ms);
        return test::ReadFileBytes(record);
    }

    // This area in window coordinates, 204 × 30, contains the homepage link's middle (100, 165)
    // and the sample pixel (20, 15) used in SetUp.
    static constexpr RECT kHomepage{0, 150, 204, 180};

    InstalledClient client_{L"6003", 6003, 0};
    // Initialised from client_, so client_ must stay declared above it.
    std::wstring browserFolder_ = client_ / L"browser";
    std::unique_ptr<PatcherRun> run_;
    HWND window_ = nullptr;
};

struct LinkCase {
    const char* name;
    int x, y;  // the button's middle, window coordinates
    // Appended right after the host; it is empty for the homepage.
    const char* path;
};

// gtest prints a case by its name alone.
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class LinkTest : public WindowTest, public testing::WithParamInterface<LinkCase> {};

TEST_P(LinkTest, AClickStartsTheBrowserWithThePage) {
    ASSERT_TRUE(Xdo("mousemove " + At(window_, GetParam().x, GetParam().y) + " click 1"));
    const auto record = BrowserRecord();
    ASSERT_TRUE(record.has_value());
    EXPECT_NE(record->find(std::string("args=https://") + SVT_WEB_HOST + GetParam().path + "\n"),
              std::string::npos)
        << *record;
}

// The buttons sit at x 100, 35 pixels apart from y 165 to 305. The lambda makes each case's test
// name its own name, e.g. ".../Notice".
INSTANTIATE_TEST_SUITE_P(Links, LinkTest,
                         testing::Values(LinkCase{"Homepage", 100, 165, ""},
                                         LinkCase{"Membership", 100, 200, "/Vip/Renewal/Info.aspx"},
                                         LinkCase{"Notice", 100, 235, "/Desk/NoticeList.aspx"},
                                         LinkCase{"Guide", 100, 270, "/Studio/Guide.aspx"},
                                         LinkCase{"Support", 100, 305, "/Customer/FaqList.aspx"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, HoverChangesTheButtonsPixelsUntilTheCursorLeaves) {
    // The baseline is taken with the cursor parked away from every button, as SetUp left it.
    const test::ScreenCapture before = SettledShot(window_, kHomepage);
    Xdo("mousemove " + At(window_, 100, 165));
    EXPECT_TRUE(WaitUntil([&] { return !SamePixels(Shot(window_, kHomepage), before); }, 5s));
    Xdo("mousemove " + At(window_, 600, 120));
    // The button must return to exactly its settled pixels, not just change again.
    EXPECT_TRUE(WaitUntil([&] { return SamePixels(Shot(window_, kHomepage), before); }, 5s));
}

TEST_F(WindowTest, DraggingThePictureMovesTheWindowAndAButtonDoesNot) {
    const RECT start = WindowPlace(window_);
    // The two relative moves add up to 40 + 1 and 30 + 1. The window must follow the cursor by
    // exactly that, 41 to the right and 31 down.
    Xdo("mousedown 1 mousemove_relative -- 40 30 sleep 0.2 mousemove_relative -- 1 1 sleep 0.2 "
        "mouseup 1");
    ASSERT_TRUE(WaitUntil([&] { return WindowPlace(window_).left == start.left + 41; }, 5s));
    EXPECT_EQ(WindowPlace(window_).top, start.top + 31);

    // Pressed on a link and released beside it: no drag, and no click either.
    const RECT moved = WindowPlace(window_);
    // The press starts on the homepage link, and the release lands 301 pixels to the right and 31
    // down, off the button.
    Xdo("mousemove " + At(window_, 100, 165) +
        " mousedown 1 mousemove_relative -- 300 30 "
        "sleep 0.2 mousemove_relative -- 1 1 sleep 0.2 mouseup 1");
    // Nothing should happen here, so a fixed pause stands in for a condition to wait on.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(StaysAt(window_, moved));
    // If the file is absent, the browser was never started, so the press-and-leave counted as no
    // click.
    EXPECT_FALSE(test::FileExists(browserFolder_ + L"\\game_started.txt"));
}

// Every button carries its name for a screen reader, and the keyboard reaches the buttons:
// Tab moves the focus from one to the next, and Enter presses the focused one.
TEST_F(WindowTest, ButtonsHaveNamesAndTheKeyboardPressesThem) {
    // Eleven controls, each paired with the text a screen reader should announce.
    const std::pair<int, const char*> names[] = {
        {IDC_BTN_START, kNameStart},         {IDC_BTN_FILECHECK, kNameFileCheck},
        {IDC_CHK_AUTOSTART, kNameAutoStart}, {IDC_BTN_SETTINGS, kNameSettings},
        {IDC_BTN_MINIMIZE, kNameMinimize},   {IDC_BTN_CLOSE, kNameClose},
        {IDC_BTN_HOMEPAGE, kNameHomepage},   {IDC_BTN_MEMBERSHIP, kNameMembership},
        {IDC_BTN_NOTICE, kNameNotice},       {IDC_BTN_GUIDE, kNameGuide},
        {IDC_BTN_SUPPORT, kNameSupport}};
    for (const auto& [id, name] : names) {
        wchar_t text[64] = {};
        // Each control's window text must equal its name; a failure prints the control ID.
        GetWindowTextW(GetDlgItem(window_, id), text, 64);
        EXPECT_EQ(Narrow(text), name) << id;
    }

    // Clicking the picture activates the window so that the following keys reach it.
    Xdo("mousemove " + At(window_, 600, 120) + " click 1");
    HWND minimize = GetDlgItem(window_, IDC_BTN_MINIMIZE);
    // The minimize button's area in window coordinates, 24 × 27, at the top edge.
    constexpr RECT kMinimize{944, 0, 968, 27};
    const test::ScreenCapture unfocused = SettledShot(window_, kMinimize);
    // Reads the focus of the window's own GUI thread. GetFocus would only report the test thread's
    // focus.
    const auto focus = [&] {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(GetWindowThreadProcessId(window_, nullptr), &info);
        return info.hwndFocus;
    };
    // Tabs up to 12 times, 200 ms apart, and stops as soon as the minimize button holds the focus.
    for (int i = 0; i < 12 && focus() != minimize; ++i) {
        Xdo("key Tab");
        std::this_thread::sleep_for(200ms);
    }
    ASSERT_EQ(focus(), minimize);
    // The keyboard's focus shows on it.
    EXPECT_TRUE(WaitUntil([&] { return !SamePixels(Shot(window_, kMinimize), unfocused); }, 5s));
    Xdo("key Return");
    // Enter on the focused minimize button must iconify the window.
    EXPECT_TRUE(WaitUntil([&] { return IsIconic(window_) != FALSE; }, 5s));
    // With a zero wait, the patcher must still report STILL_ACTIVE, because minimizing must not
    // end the process.
    EXPECT_EQ(run_->Wait(0ms), static_cast<DWORD>(STILL_ACTIVE));
}

TEST_F(WindowTest, AltF4EnterAndEscapeDoNotEndTheWindow) {
    // Clicks the picture first so the keys go to the patcher window and not to whatever had the
    // focus.
    Xdo("mousemove " + At(window_, 600, 120) + " click 1");
    for (const char* key : {"alt+F4", "Return", "Escape"}) {
        Xdo(std::string("key ") + key);
        // No condition can signal that a key was ignored, so each key gets a fixed 300 ms before
        // the check.
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(IsWindowVisible(window_)) << key;
    }
    EXPECT_EQ(run_->Wait(0ms), static_cast<DWORD>(STILL_ACTIVE));
}

// --- Settings dialog --------------------------------------------------------------------------

constexpr char kStoredSettings[] =
    "[CONFIG]\r\nWINMODE=2\r\nWIDTH=1024\r\nHEIGHT=768\r\n"
    "DXMODE11=1\r\n[OTHER]\r\nKEEP=1\r\n";

class SettingsTest : public WindowTest {
  protected:
    // Writes the known file before opening, so every dialog starts from kStoredSettings. It
    // returns nullptr if no dialog titled kSettingsTitle appears within 10 s, and callers assert
    // on that.
    HWND OpenSettings() {
        test::WriteFileBytes(client_ / L"Config.ini", kStoredSettings);
        Xdo("mousemove " + At(window_, 930, 13) + " click 1");
        HWND dialog = nullptr;
        WaitUntil([&] { return (dialog = FindSettings(run_->pid())) != nullptr; }, 10s);
        return dialog;
    }

    // Clicks the middle of the control's screen rectangle. For example, left 500 and right 581
    // give x = 540 after integer division.
    void Press(HWND dialog, int id) {
        RECT button{};
        GetWindowRect(GetDlgItem(dialog, id), &button);
        Xdo("mousemove " + std::to_string((button.left + button.right) / 2) + " " +
            std::to_string((button.top + button.bottom) / 2) + " click 1");
    }

    // Waits up to 5 s for the handle to stop naming a window.
    bool Closed(HWND dialog) {
        return WaitUntil([&] { return !IsWindow(dialog); }, 5s);
    }

    std::string Stored() { return test::ReadFileBytes(client_ / L"Config.ini"); }
};

// Returns the selected line's index, or CB_ERR when no line is selected.
LRESULT SelectedLine(HWND dialog, int id) {
    return SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
}

// The selected line of a list once the dialog has filled it; empty when nothing is selected.
std::string SelectedText(HWND dialog, int id) {
    LRESULT line = CB_ERR;
    // The dialog may fill and select its lists after it shows, so this polls up to 5 s. If nothing
    // is ever selected, the buffer stays empty and so does the result.
    WaitUntil([&] { return (line = SelectedLine(dialog, id)) != CB_ERR; }, 5s);
    wchar_t text[64] = {};
    if (line != CB_ERR)
        SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, line, reinterpret_cast<LPARAM>(text));
    return Narrow(text);
}

// The test run's screen is 1920 x 1080, its only display mode.
TEST_F(SettingsTest, WindowedOnTheWholeDesktopIsStoredSmallerAndReadBackWhole) {
    // The expected lines and the stored size depend on this screen size, so a different display
    // stops the test here.
    ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    HWND dialog = OpenSettings();
    ASSERT_NE(dialog, nullptr);
    // The stored 1024 x 768 is not offered: the first line is selected.
    EXPECT_EQ(SelectedText(dialog, 1033), "1920 x 1080 (16:9)");
    // The stored DXMODE11=1 is shown as the DirectX 11 line.
    EXPECT_EQ(SelectedText(dialog, 1040), "DirectX 11");
    Press(dialog, 1035);  // defaults: windowed, DirectX 9; 1280 x 960 is not offered either
    EXPECT_EQ(SelectedLine(dialog, 1032), 1);  // windowed
    // Saving windowed mode at the whole desktop must write 1800 × 990 and DXMODE11=0, and must
    // keep the [OTHER] section unchanged.
    Press(dialog, 1036);
    ASSERT_TRUE(Closed(dialog));
    EXPECT_EQ(Stored(),
              "[CONFIG]\r\nWINMODE=1\r\nWIDTH=1800\r\nHEIGHT=990\r\nDXMODE11=0\r\n"
              "[OTHER]\r\nKEEP=1\r\n");

    // Reopened directly rather than through OpenSettings, so Config.ini keeps what was just saved
    // and the dialog reads that file.
    Xdo("mousemove " + At(window_, 930, 13) + " click 1");
    ASSERT_TRUE(WaitUntil([&] { return (dialog = FindSettings(run_->pid())) != nullptr; }, 10s));
    // The stored 1800 × 990 comes back as the whole-desktop line, still windowed.
    EXPECT_EQ(SelectedText(dialog, 1033), "1920 x 1080 (16:9)");
    EXPECT_EQ(SelectedLine(dialog, 1032), 1);
    // Leaves without saving; the next test uses this same button as its cancel.
    Press(dialog, 1037);
    EXPECT_TRUE(Closed(dialog));
}

TEST_F(SettingsTest, CancelAndEscapeWriteNothing) {
    // OpenSettings rewrites the file on each pass, so each way is compared against kStoredSettings
    // on its own.
    for (const char* leave : {"cancel", "Escape"}) {
        HWND dialog = OpenSettings();
        ASSERT_NE(dialog, nullptr) << leave;
        // Changes the selections first, so any write would differ from kStoredSettings.
        Press(dialog, 1035);
        if (std::string(leave) == "cancel")
            Press(dialog, 1037);
        else
            Xdo("key Escape");
        ASSERT_TRUE(Closed(dialog)) << leave;
        EXPECT_EQ(Stored(), kStoredSettings) << leave;
    }
}

TEST_F(SettingsTest, AltF4AndEnterDoNotEndTheDialog) {
    HWND dialog = OpenSettings();
    ASSERT_NE(dialog, nullptr);
    // Neither key may close the dialog while the main window keeps running.
    for (const char* key : {"alt+F4", "Return"}) {
        Xdo(std::string("key ") + key);
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(IsWindow(dialog)) << key;
    }
    // Config.ini must still hold exactly kStoredSettings, so neither key made the dialog save
    // anything.
    EXPECT_EQ(Stored(), kStoredSettings);
    EXPECT_TRUE(IsWindow(window_));
}

TEST_F(SettingsTest, ThePictureIsNotDraggedWhileTheDialogIsOpen) {
    HWND dialog = OpenSettings();
    ASSERT_NE(dialog, nullptr);
    const RECT start = WindowPlace(window_);
    // A press-and-drag on the picture while the dialog is open must leave the main window where it
    // was.
    Xdo("mousemove " + At(window_, 600, 500) +
        " mousedown 1 mousemove_relative -- 40 30 "
        "sleep 0.2 mouseup 1");
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(StaysAt(window_, start));
}

}  // namespace
}  // namespace svt::e2e
