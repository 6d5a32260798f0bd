// The embedded resources as the windows use them: every picture at the size its place needs,
// the window picture's transparent corners, the sounds' format, the icon, the string and the
// two dialog templates with their controls.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include "framework/gdiplus_headers.h"
#include "framework/gdiplus_image.h"
#include "framework/gdiplus_session.h"
#include "framework/resource_data.h"
#include "framework/text.h"
#include "framework/text_binding.h"
#include "resources/resource_ids.h"

namespace svt {
namespace {

// One PNG resource: its id, a name for the test name and the pixel size its place in the window
// needs.
struct PictureCase {
    int id;
    const char* name;
    UINT width;
    UINT height;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.id << " " << c.name; }

class PictureTest : public testing::TestWithParam<PictureCase> {
  protected:
    // Keeps GDI+ started for the whole test; the bitmap is a local of the test body, so it is
    // destroyed before this member.
    GdiplusSession gdiplus_;
};

TEST_P(PictureTest, DecodesAtTheSizeOfItsPlace) {
    const PictureCase& c = GetParam();
    std::unique_ptr<Gdiplus::Bitmap> picture = LoadPngResource(nullptr, MAKEINTRESOURCEW(c.id));
    // ASSERT stops the test so the size checks never dereference a null bitmap.
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), c.width);
    EXPECT_EQ(picture->GetHeight(), c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Png, PictureTest,
    testing::Values(
        PictureCase{129, "Background", 1024, 576}, PictureCase{130, "Overlay", 1024, 576},
        PictureCase{131, "LeftPanel", 204, 321}, PictureCase{132, "NoticeFrame", 248, 140},
        PictureCase{133, "TitleMark", 69, 16}, PictureCase{134, "Close", 24, 27},
        PictureCase{135, "CloseHover", 24, 27}, PictureCase{136, "Minimize", 24, 27},
        PictureCase{137, "MinimizeHover", 24, 27}, PictureCase{138, "Settings", 24, 27},
        PictureCase{139, "SettingsHover", 24, 27}, PictureCase{140, "Homepage", 204, 30},
        PictureCase{141, "HomepageHover", 204, 30}, PictureCase{142, "Membership", 204, 30},
        PictureCase{143, "MembershipHover", 204, 30}, PictureCase{144, "Notice", 204, 30},
        PictureCase{145, "NoticeHover", 204, 30}, PictureCase{146, "Guide", 204, 30},
        PictureCase{147, "GuideHover", 204, 30}, PictureCase{148, "Support", 204, 30},
        PictureCase{149, "SupportHover", 204, 30}, PictureCase{150, "StartDisabled", 227, 72},
        PictureCase{151, "Start", 227, 72}, PictureCase{152, "StartHover", 227, 72},
        PictureCase{153, "AutoStart", 230, 26}, PictureCase{154, "AutoStartHover", 230, 26},
        PictureCase{155, "AutoStartOn", 230, 26}, PictureCase{156, "AutoStartOnHover", 230, 26},
        PictureCase{157, "FileCheck", 85, 32}, PictureCase{158, "FileCheckHover", 85, 32}),
    [](const testing::TestParamInfo<PictureCase>& info) {
        // Id plus name gives each case a distinct gtest name.
        return std::to_string(info.param.id) + info.param.name;
    });

class WindowPictureTest : public testing::Test {
  protected:
    static Gdiplus::Color Pixel(Gdiplus::Bitmap& bitmap, int x, int y) {
        Gdiplus::Color colour;
        // The GetPixel status is ignored; only the colour is returned.
        bitmap.GetPixel(x, y, &colour);
        return colour;
    }
    GdiplusSession gdiplus_;
};

TEST_F(WindowPictureTest, BackgroundIsOpaqueWithCornersOfExactlyTheKeyColour) {
    auto background = LoadPngResource(nullptr, MAKEINTRESOURCEW(IDB_PNG_BACKGROUND));
    ASSERT_NE(background, nullptr);
    // The key colour 0x00FFFF00: red 0, green 255, blue 255.
    for (auto [x, y] : {std::pair{0, 0}, {1023, 0}, {0, 575}, {1023, 575}, {2, 2}}) {
        const Gdiplus::Color c = Pixel(*background, x, y);
        EXPECT_EQ(c.GetValue(), Gdiplus::Color(255, 0, 255, 255).GetValue()) << x << "," << y;
    }
    int keyPixels = 0;
    // Samples every third pixel of all rows in columns 12 to 1011, 192 × 334 = 64128 pixels,
    // leaving out the side margins where the key-coloured corners lie.
    for (int y = 0; y < 576; y += 3)
        for (int x = 12; x < 1012; x += 3) {
            const Gdiplus::Color c = Pixel(*background, x, y);
            EXPECT_EQ(c.GetA(), 255);
            if (c.GetR() == 0 && c.GetG() == 255 && c.GetB() == 255) ++keyPixels;
        }
    EXPECT_EQ(keyPixels, 0) << "the key colour inside the picture would be a hole";
}

TEST_F(WindowPictureTest, OverlayLeavesTheCornersAloneAndBlendsElsewhere) {
    auto overlay = LoadPngResource(nullptr, MAKEINTRESOURCEW(IDB_PNG_OVERLAY));
    ASSERT_NE(overlay, nullptr);
    // Alpha 0 at the corners means drawing the overlay over the background leaves the key colour
    // there untouched.
    EXPECT_EQ(Pixel(*overlay, 0, 0).GetA(), 0);
    EXPECT_EQ(Pixel(*overlay, 1023, 575).GetA(), 0);
    const BYTE band = Pixel(*overlay, 500, 540).GetA();
    EXPECT_GT(band, 0);
    // A pixel in the band near the bottom must be partly transparent, strictly between 0 and 255.
    EXPECT_LT(band, 255);
}

// The fields of a PCM wave file that PlaySound cares about.
struct WaveFormat {
    // The four-character tags at offsets 0, 8 and 12 of a canonical header.
    std::string riff, wave, fmt;
    WORD format = 0, channels = 0, bits = 0;
    DWORD rate = 0;
    bool hasData = false;
};

// Reads the fixed fields of a canonical 44-byte header: format at 20, channels at 22, rate at 24,
// bits per sample at 34, little-endian. Anything shorter returns the defaults, which fail every
// expectation. The data chunk is searched from offset 36, so extra chunks before it are allowed.
WaveFormat ReadWave(std::span<const std::byte> bytes) {
    WaveFormat w;
    if (bytes.size() < 44) return w;
    const auto* p = reinterpret_cast<const char*>(bytes.data());
    w.riff.assign(p, 4);
    w.wave.assign(p + 8, 4);
    w.fmt.assign(p + 12, 4);
    std::memcpy(&w.format, p + 20, 2);
    std::memcpy(&w.channels, p + 22, 2);
    std::memcpy(&w.rate, p + 24, 4);
    std::memcpy(&w.bits, p + 34, 2);
    const std::string all(p, bytes.size());
    const size_t data = all.find("data", 36);
    DWORD dataSize = 0;
    if (data != std::string::npos && data + 8 <= all.size())
        std::memcpy(&dataSize, p + data + 4, 4);
    // Data counts only if its size is non-zero and all of its bytes lie inside the resource.
    w.hasData = dataSize > 0 && data + 8 + dataSize <= all.size();
    return w;
}

class SoundTest : public testing::TestWithParam<int> {};

TEST_P(SoundTest, IsMonoPcmAt44100HzAnd16Bits) {
    // The sounds are stored under the resource type "WAVE".
    const WaveFormat w = ReadWave(ResourceBytes(nullptr, MAKEINTRESOURCEW(GetParam()), L"WAVE"));
    EXPECT_EQ(w.riff, "RIFF");
    EXPECT_EQ(w.wave, "WAVE");
    EXPECT_EQ(w.fmt, "fmt ");
    EXPECT_EQ(w.format, 1) << "PCM";
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.rate, 44100u);
    EXPECT_EQ(w.bits, 16);
    EXPECT_TRUE(w.hasData);
}

INSTANTIATE_TEST_SUITE_P(Wave, SoundTest, testing::Values(IDW_HOVER, IDW_CLICK),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == IDW_HOVER ? "Hover" : "Click";
                         });

TEST(ResourceTest, AppIconLoadsAtBothWindowIconSizes) {
    for (int size : {16, 32, 48}) {
        HICON icon = static_cast<HICON>(LoadImageW(
            GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP_ICON), IMAGE_ICON, size, size, 0));
        EXPECT_NE(icon, nullptr) << size;
        if (icon) DestroyIcon(icon);
    }
}

TEST(ResourceTest, AboutItemText) {
    wchar_t text[128] = {};
    // LoadStringW returns the number of characters copied, so 0 means the string is missing.
    ASSERT_GT(LoadStringW(GetModuleHandleW(nullptr), IDS_ABOUTBOX, text, 128), 0);
    EXPECT_EQ(Narrow(text), "SvtPatcher 정보(&A)...");
}

// --- Dialog templates ----------------------------------------------------------------------

struct ControlCase {
    int id;
    const wchar_t* className;
    const char* text;
};

std::string ClassOf(HWND hwnd) {
    wchar_t name[64] = {};
    // 64 characters cover the class names compared here; the result is narrowed to compare with
    // the table.
    GetClassNameW(hwnd, name, 64);
    return Narrow(name);
}

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    // TRUE only for WM_INITDIALOG, so the system sets the default focus; every other message gets
    // default handling.
    return message == WM_INITDIALOG;
}

// A template's window, created without running it; destroyed at the end of the test.
class TemplateTest : public testing::Test {
  protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
        // Registers the progress bar class; without it a template holding progress controls cannot
        // be created.
        InitCommonControlsEx(&controls);
    }
    void TearDown() override {
        // The dialog is modeless with no parent, so it must be destroyed here or it outlives the
        // test.
        if (dialog_) DestroyWindow(dialog_);
    }
    HWND Create(int id) {
        // Creates the window from the template without a message loop; nothing is shown or run.
        dialog_ = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), nullptr,
                                     &PlainDialogProc, 0);
        return dialog_;
    }
    void ExpectControls(std::initializer_list<ControlCase> controls) {
        for (const ControlCase& c : controls) {
            HWND item = GetDlgItem(dialog_, c.id);
            // An ASSERT inside this void helper returns from the helper only, so later controls in
            // the list go unchecked while the test goes on.
            ASSERT_NE(item, nullptr) << c.id;
            EXPECT_EQ(ClassOf(item), Narrow(c.className)) << c.id;
            EXPECT_EQ(WindowText(item), c.text) << c.id;
        }
    }
    HWND dialog_ = nullptr;
};

TEST_F(TemplateTest, MainWindowIsABorderlessPopupWithEveryControlOfTheLayout) {
    HWND dialog = Create(IDD_SVTPATCHER_DIALOG);
    ASSERT_NE(dialog, nullptr);
    // Popup without caption or thick frame means borderless; the system menu stays, and
    // WS_EX_APPWINDOW keeps a taskbar button.
    const LONG_PTR style = GetWindowLongPtrW(dialog, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & WS_CAPTION);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_TRUE(GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_FALSE(GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_LAYERED);
    ExpectControls({{IDC_BTN_GUIDE, L"Button", ""},
                    {IDC_BTN_START, L"Button", ""},
                    {IDC_CHK_AUTOSTART, L"Button", ""},
                    {IDC_BTN_CLOSE, L"Button", ""},
                    {IDC_BTN_MINIMIZE, L"Button", ""},
                    {IDC_BTN_SETTINGS, L"Button", ""},
                    {IDC_BTN_HOMEPAGE, L"Button", ""},
                    {IDC_BTN_MEMBERSHIP, L"Button", ""},
                    {IDC_BTN_NOTICE, L"Button", ""},
                    {IDC_BTN_SUPPORT, L"Button", ""},
                    {IDC_BTN_FILECHECK, L"Button", ""},
                    {IDC_NOTICE_BROWSER, L"Static", ""},
                    {IDC_TXT_PERCENT, L"Static", ""},
                    {IDC_TXT_STATUS, L"Static", ""},
                    {IDC_TXT_COUNTER, L"Static", ""},
                    {IDC_TXT_TIME_LABEL, L"Static", ""},
                    {IDC_TXT_TIME, L"Static", ""},
                    {IDC_PROGRESS_FILE, PROGRESS_CLASSW, ""},
                    {IDC_PROGRESS_TOTAL, PROGRESS_CLASSW, ""}});
    // The file progress bar must draw as a smooth bar.
    EXPECT_TRUE(GetWindowLongPtrW(GetDlgItem(dialog, IDC_PROGRESS_FILE), GWL_STYLE) & PBS_SMOOTH);
    // The picture control covers the whole client area.
    HWND picture = GetDlgItem(dialog, IDC_PICTURE);
    ASSERT_NE(picture, nullptr);
    RECT client{}, area{};
    GetClientRect(dialog, &client);
    GetWindowRect(picture, &area);
    // Converts the picture's screen rectangle to dialog client coordinates; a RECT is passed as
    // two POINTs.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&area), 2);
    // The picture must reach or pass every edge of the client area.
    EXPECT_LE(area.left, 0);
    EXPECT_LE(area.top, 0);
    EXPECT_GE(area.right, client.right);
    EXPECT_GE(area.bottom, client.bottom);
}

TEST_F(TemplateTest, SettingsDialogHasItsListsButtonsAndKoreanTexts) {
    HWND dialog = Create(IDD_OPTION_POPUP);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(WindowText(dialog), "소르반타 설정");
    const LONG_PTR style = GetWindowLongPtrW(dialog, GWL_STYLE);
    // WS_CAPTION is two bits, border and dialog frame, so both must be set, not just one.
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    ExpectControls({{IDC_GRP_RESOLUTION, L"Button", "게임 해상도"},
                    {IDC_LBL_RESOLUTION, L"Static", "화면 해상도"},
                    {IDC_CMB_RESOLUTION, L"ComboBox", ""},
                    {IDC_LBL_WINMODE, L"Static", "창모드"},
                    {IDC_CMB_WINMODE, L"ComboBox", ""},
                    {IDC_LBL_DIRECTX, L"Static", "DirectX 버전"},
                    {IDC_CMB_DIRECTX, L"ComboBox", ""},
                    {IDC_BTN_DEFAULTS, L"Button", "초기값으로"},
                    {IDC_BTN_SETTINGS_OK, L"Button", "확인"},
                    {IDC_BTN_SETTINGS_CANCEL, L"Button", "취소"}});
    for (int id : {IDC_CMB_RESOLUTION, IDC_CMB_WINMODE, IDC_CMB_DIRECTX}) {
        const LONG_PTR list = GetWindowLongPtrW(GetDlgItem(dialog, id), GWL_STYLE);
        // The low two bits of a combo box style hold its type; 3 is the drop-down list with no
        // edit field.
        EXPECT_EQ(list & 3, CBS_DROPDOWNLIST) << id;
    }
    // The button type lives in the low four bits; the OK button must be the default push button.
    EXPECT_EQ(GetWindowLongPtrW(GetDlgItem(dialog, IDC_BTN_SETTINGS_OK), GWL_STYLE) & 0x0F,
              BS_DEFPUSHBUTTON);
    // The static type lives in the low five bits; the label must be right-aligned.
    EXPECT_EQ(GetWindowLongPtrW(GetDlgItem(dialog, IDC_LBL_RESOLUTION), GWL_STYLE) & 0x1F,
              SS_RIGHT);
}

}  // namespace
}  // namespace svt
