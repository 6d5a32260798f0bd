// The skinned frame as the screen shows it: a real skinned dialog over a window of one colour.
// Its top corners are cut round and show that window, its bottom corners stay square, and
// neither becoming layered (the first move) nor a later size change leaves the cut-off pixels
// black or stale. Its caption icon and title colour follow its activation.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <ostream>
#include <sstream>

#include "framework/gdi.h"
#include "framework/text.h"
#include "skin/global.h"
#include "skin/skin_dialog.h"
#include "tests/skin/control_windows.h"
#include "tests/support/test_support.h"

namespace svt {
namespace {

using namespace std::chrono_literals;

constexpr int kTemplate = 905;
constexpr COLORREF kBackdrop = RGB(40, 160, 60);
constexpr COLORREF kCaption = RGB(180, 50, 40);
constexpr COLORREF kBorder = RGB(60, 60, 200);
// Far from where the other tests' windows appear on the shared display.
constexpr RECT kBackdropPlace{1380, 640, 1900, 1040};
constexpr POINT kDialogPlace{1420, 680};
constexpr int kCorner = 7;  // the cut corners lie within 7 x 7 pixels
constexpr COLORREF kActiveIcon = RGB(250, 210, 0);
constexpr COLORREF kInactiveIcon = RGB(120, 0, 160);
constexpr POINT kIconMiddle{15 + 12, 5 + 12};
constexpr RECT kTitleArea{50, 8, 120, 28};

class FrameDialog : public CSkinDialog {
  public:
    FrameDialog() : CSkinDialog(kTemplate) {}
};

std::string Hex(COLORREF c) {
    char text[16];
    snprintf(text, sizeof text, "%06lX", static_cast<unsigned long>(c));
    return text;
}

// An icon file with one 24 x 24 picture of one colour.
void WriteIconFile(const std::wstring& path, COLORREF colour) {
    constexpr int kSide = 24, kMaskRow = 4;
    std::string bytes;
    const auto put = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
    };
    const uint32_t imageSize = 40 + kSide * kSide * 4 + kSide * kMaskRow;
    put(0, 2), put(1, 2), put(1, 2);                       // icon directory, one entry
    put(kSide, 1), put(kSide, 1), put(0, 1), put(0, 1);    // 24 x 24, true colour
    put(1, 2), put(32, 2), put(imageSize, 4), put(22, 4);  // planes, bits, size, offset
    put(40, 4), put(kSide, 4), put(2 * kSide, 4), put(1, 2), put(32, 2);  // picture header
    for (int i = 0; i < 6; ++i) put(0, 4);
    const uint32_t bgra =
        0xFF000000u | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    for (int i = 0; i < kSide * kSide; ++i) put(bgra, 4);
    bytes.append(static_cast<size_t>(kSide * kMaskRow), '\0');  // nothing masked out
    test::WriteFileBytes(path, bytes);
}

// Every pixel of both top corners, and one of each bottom corner, that differs from what the
// window's shape says it should show; empty when all match.
std::string CornerFaults(const test::ScreenCapture& shot) {
    const int w = shot.width, h = shot.height;
    RegionHandle shape(CreateFrameRegion(w, h, false));
    std::ostringstream faults;
    const auto expect = [&](int x, int y, COLORREF colour) {
        if (shot.at(x, y) != colour)
            faults << " (" << x << "," << y << ")=" << Hex(shot.at(x, y)) << " not " << Hex(colour);
    };
    for (int y = 0; y < kCorner; ++y)
        for (int dx = 0; dx < kCorner; ++dx)
            for (int x : {dx, w - 1 - dx})
                expect(x, y, PtInRegion(shape.get(), x, y) ? kCaption : kBackdrop);
    expect(0, h - 1, kBorder);
    expect(w - 1, h - 1, kBorder);
    return faults.str();
}

struct FrameCase {
    const char* name;
    std::function<void(HWND)> bringAbout;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

// The first move makes the dialog layered.
void Move(HWND dialog) {
    SendMessageW(dialog, WM_ENTERSIZEMOVE, 0, 0);
    SendMessageW(dialog, WM_EXITSIZEMOVE, 0, 0);
}

// Skin: one colour for the caption pieces, another for the borders, one for each caption icon;
// no buttons.
class SkinDialogLook : public testing::Test {
  protected:
    void SetUp() override {
        CreateDirectoryW((folder_ / L"skin").c_str(), nullptr);
        for (const wchar_t* name : {L"caption_left", L"caption_right"})
            test::WriteBmpFile(Piece(name), 40, 30, kCaption);
        test::WriteBmpFile(Piece(L"caption_center"), 8, 30, kCaption);
        for (const wchar_t* name : {L"frame_left", L"frame_right"})
            test::WriteBmpFile(Piece(name), 4, 16, kBorder);
        test::WriteBmpFile(Piece(L"frame_bottom"), 16, 4, kBorder);
        for (const wchar_t* name : {L"frame_leftbottom", L"frame_rightbottom"})
            test::WriteBmpFile(Piece(name), 4, 4, kBorder);
        WriteIconFile(folder_ / L"skin\\skin.ico", kActiveIcon);
        WriteIconFile(folder_ / L"skin\\skin_inactive.ico", kInactiveIcon);
        GlobalSkin().UseSkinFolder(Narrow(folder_.path()), GetModuleHandleW(nullptr));
        GlobalSkin().SetSkinColours();
    }
    void TearDown() override { GlobalSkin().UseSkinFolder("C:\\no-skin", nullptr); }

    std::wstring Piece(const wchar_t* name) const {
        return folder_ / (std::wstring(L"skin\\") + name + L".bmp");
    }

    // Shows the dialog over the backdrop, brings it into a state and waits until the screen
    // shows no fault that `faultsOf` finds, or gives up; returns the last faults. The last
    // screenshot is kept below the build folder as frame_<name>.bmp.
    std::string LookAt(const std::string& name, const std::function<void(HWND)>& bringAbout,
                       const std::function<std::string(const test::ScreenCapture&)>& faultsOf) {
        test::Backdrop backdrop(kBackdropPlace, kBackdrop);
        if (!backdrop.hwnd()) return "no backdrop";
        test::LookedAt<FrameDialog> dialog;
        dialog.SetParent(backdrop.hwnd());
        std::string faults = "never shown";
        test::ScreenCapture shot;
        dialog.look = [&](HWND hwnd) {
            SetWindowPos(hwnd, nullptr, kDialogPlace.x, kDialogPlace.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            bringAbout(hwnd);
            // What the window shows once Wine has passed it to the display.
            for (int i = 0; i < 100 && !faults.empty(); ++i) {
                test::PumpFor(50ms);
                RECT place{};
                GetWindowRect(hwnd, &place);
                shot = test::CaptureScreen(place);
                faults = shot.pixels.empty() ? "no capture" : faultsOf(shot);
            }
        };
        dialog.DoModal();
        test::SaveCapture(shot, test::BuildPath(L"tests\\skin\\frame_" + Widen(name) + L".bmp"));
        return faults;
    }

    test::TempDir folder_;
};

class SkinDialogFrameTest : public SkinDialogLook, public testing::WithParamInterface<FrameCase> {};

TEST_P(SkinDialogFrameTest, TopCornersShowWhatIsBehindBottomOnesTheFrame) {
    EXPECT_EQ(LookAt(GetParam().name, GetParam().bringAbout, &CornerFaults), "");
}

INSTANTIATE_TEST_SUITE_P(
    States, SkinDialogFrameTest,
    testing::Values(FrameCase{"Shown", [](HWND) {}}, FrameCase{"MovedOnceSoLayered", &Move},
                    FrameCase{"LayeredMinimizedAndRestored",
                              [](HWND hwnd) {
                                  Move(hwnd);
                                  ShowWindow(hwnd, SW_MINIMIZE);
                                  test::PumpFor(300ms);
                                  ShowWindow(hwnd, SW_RESTORE);
                              }},
                    FrameCase{"LayeredResized",
                              [](HWND hwnd) {
                                  Move(hwnd);
                                  RECT place{};
                                  GetWindowRect(hwnd, &place);
                                  SetWindowPos(hwnd, nullptr, 0, 0, place.right - place.left + 30,
                                               place.bottom - place.top + 20,
                                               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Activation ---------------------------------------------------------------------------------

struct ActivationCase {
    const char* name;
    WORD state;  // WA_ACTIVE or WA_INACTIVE
    COLORREF icon;
    COLORREF title;
    COLORREF otherTitle;
};

void PrintTo(const ActivationCase& c, std::ostream* os) { *os << c.name; }

class SkinDialogActivationTest : public SkinDialogLook,
                                 public testing::WithParamInterface<ActivationCase> {};

// The caption shows the icon and the title colour of the state, never the other one.
TEST_P(SkinDialogActivationTest, CaptionIconAndTitleColourFollowIt) {
    const ActivationCase& c = GetParam();
    const auto faultsOf = [&](const test::ScreenCapture& shot) {
        std::ostringstream faults;
        if (shot.at(kIconMiddle.x, kIconMiddle.y) != c.icon)
            faults << " icon " << Hex(shot.at(kIconMiddle.x, kIconMiddle.y));
        int title = 0, other = 0;
        for (int y = kTitleArea.top; y < kTitleArea.bottom; ++y)
            for (int x = kTitleArea.left; x < kTitleArea.right; ++x) {
                title += shot.at(x, y) == c.title;
                other += shot.at(x, y) == c.otherTitle;
            }
        if (title < 10 || other > 0) faults << " title " << title << " other " << other;
        return faults.str();
    };
    EXPECT_EQ(
        LookAt(
            c.name, [&](HWND hwnd) { SendMessageW(hwnd, WM_ACTIVATE, c.state, 0); }, faultsOf),
        "");
}

INSTANTIATE_TEST_SUITE_P(
    States, SkinDialogActivationTest,
    testing::Values(ActivationCase{"Active", WA_ACTIVE, kActiveIcon, kActiveCaptionTextColour,
                                   kInactiveCaptionTextColour},
                    ActivationCase{"Inactive", WA_INACTIVE, kInactiveIcon,
                                   kInactiveCaptionTextColour, kActiveCaptionTextColour}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace svt
