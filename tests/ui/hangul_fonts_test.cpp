// Korean texts on a system without the faces the program names: font_prefix.sh runs these cases
// in a copy of the test prefix without font substitutions, where a Hangul font is installed but
// nothing maps the missing faces to it. Each font must be a proportional TrueType face with
// Hangul glyphs, at the size asked for and at that face's own width, in the main window's labels
// and in the settings dialog. Screenshots of both land in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

#include "framework/dialog.h"
#include "framework/font_face.h"
#include "framework/gdi.h"
#include "framework/text.h"
#include "resources/resource_ids.h"
#include "skin/global.h"
#include "skin/skin_static.h"
#include "tests/skin/control_windows.h"
#include "tests/support/test_support.h"
#include "ui/main_window_layout.h"
#include "ui/option_pop_wnd.h"

namespace svt {
namespace {

using namespace std::chrono_literals;

constexpr wchar_t kHangul[] = L"가나다라마바사";

struct FontFacts {
    std::wstring face;
    bool trueType = false;
    bool proportional = false;
    bool hangulGlyphs = false;
    int cellHeight = 0;
    int emHeight = 0;
    int textWidth = 0;  // of kHangul
};

FontFacts FactsOf(HFONT font) {
    MemoryDC dc(CreateCompatibleDC(nullptr));
    ScopedSelect select(dc.get(), font);
    FontFacts facts;
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc.get(), LF_FACESIZE, face);
    facts.face = face;
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.get(), &metrics);
    facts.trueType = (metrics.tmPitchAndFamily & TMPF_TRUETYPE) != 0;
    facts.proportional = (metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) != 0;  // set: variable
    facts.cellHeight = metrics.tmHeight;
    facts.emHeight = metrics.tmHeight - metrics.tmInternalLeading;
    const int length = static_cast<int>(std::wstring(kHangul).size());
    WORD glyphs[16] = {};
    facts.hangulGlyphs =
        GetGlyphIndicesW(dc.get(), kHangul, length, glyphs, GGI_MARK_NONEXISTING_GLYPHS) ==
        static_cast<DWORD>(length);
    for (int i = 0; i < length; ++i) facts.hangulGlyphs &= glyphs[i] != 0xFFFF;
    SIZE extent{};
    GetTextExtentPoint32W(dc.get(), kHangul, length, &extent);
    facts.textWidth = extent.cx;
    return facts;
}

// The font as it was asked for, on the face it got, at that face's own width.
int NaturalTextWidth(HFONT font, const FontFacts& facts) {
    LOGFONTW asked{};
    GetObjectW(font, sizeof asked, &asked);
    asked.lfWidth = 0;
    facts.face.copy(asked.lfFaceName, LF_FACESIZE - 1);
    asked.lfFaceName[std::min<size_t>(facts.face.size(), LF_FACESIZE - 1)] = L'\0';
    FontHandle natural(CreateFontIndirectW(&asked));
    return FactsOf(natural.get()).textWidth;
}

FontFacts ExpectReadable(HFONT font) {
    const FontFacts facts = FactsOf(font);
    EXPECT_TRUE(facts.trueType) << Narrow(facts.face);
    EXPECT_TRUE(facts.proportional) << Narrow(facts.face);
    EXPECT_TRUE(facts.hangulGlyphs) << Narrow(facts.face);
    EXPECT_EQ(facts.textWidth, NaturalTextWidth(font, facts)) << Narrow(facts.face) << ": squeezed";
    return facts;
}

// --- The fonts as made ------------------------------------------------------------------------

struct FontCase {
    const char* name;
    const wchar_t* face;
    int height, width, weight;
};

void PrintTo(const FontCase& c, std::ostream* os) { *os << c.name; }

class HangulFontTest : public testing::TestWithParam<FontCase> {};

TEST_P(HangulFontTest, IsAProportionalTrueTypeFaceWithHangulAtItsSizeAndOwnWidth) {
    const FontCase& c = GetParam();
    std::printf("named face installed: %s\n", FontFaceInstalled(c.face) ? "yes" : "no");
    FontHandle font(CreateHangulCapableFont(c.face, c.height, c.width, c.weight));
    // The font mapper rounds a face's cell to whole pixels its own way.
    EXPECT_NEAR(ExpectReadable(font.get()).cellHeight, c.height, 1);
}

// The main window's labels and the settings dialog's group box and labels.
INSTANTIATE_TEST_SUITE_P(Looks, HangulFontTest,
                         testing::Values(FontCase{"Percent", L"Rix밝은고딕B", 50, 20, FW_NORMAL},
                                         FontCase{"Status", L"Rix밝은고딕M", 15, 5, FW_NORMAL},
                                         FontCase{"SettingsGroup", L"굴림", 18, 10, 1},
                                         FontCase{"SettingsLabel", L"굴림", 13, 6, FW_DONTCARE}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The main window's labels as drawn --------------------------------------------------------

// The ink of a capture: the extent of the pixels that differ from `background`.
RECT InkExtent(const test::ScreenCapture& shot, const std::function<COLORREF(int, int)>& bg) {
    RECT ink{shot.width, shot.height, 0, 0};
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            if (shot.at(x, y) == bg(x, y)) continue;
            ink.left = std::min<LONG>(ink.left, x);
            ink.top = std::min<LONG>(ink.top, y);
            ink.right = std::max<LONG>(ink.right, x + 1);
            ink.bottom = std::max<LONG>(ink.bottom, y + 1);
        }
    return ink;
}

// kHangul drawn with `font` on white, as DrawText draws it for the label.
RECT ReferenceInk(HFONT font, SIZE size) {
    MemoryDC dc(CreateCompatibleDC(nullptr));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = -size.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    BitmapHandle bitmap(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    ScopedSelect selectBitmap(dc.get(), bitmap.get());
    ScopedSelect selectFont(dc.get(), font);
    RECT all{0, 0, size.cx, size.cy};
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc.get(), TRANSPARENT);
    DrawTextW(dc.get(), kHangul, -1, &all, DT_SINGLELINE | DT_LEFT | DT_TOP | DT_NOPREFIX);
    GdiFlush();
    test::ScreenCapture shot{size.cx, size.cy, {}};
    const auto* pixels = static_cast<const DWORD*>(bits);
    for (int i = 0; i < size.cx * size.cy; ++i) {
        const DWORD p = pixels[i];
        shot.pixels.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    }
    return InkExtent(shot, [](int, int) { return RGB(255, 255, 255); });
}

TEST(HangulLabelTest, DrawsAtTheNaturalSizeOfTheFaceItUses) {
    constexpr RECT kPlace{20, 20, 420, 100};
    test::PictureParent parent(440, 120, true, true);
    CSkinStatic label;
    ASSERT_TRUE(label.Attach(parent.AddChild(L"Static", kHangul, SS_LEFT, kPlace)));
    label.CreateTextFont(15, 5, L"Rix밝은고딕M");
    parent.Show();
    InvalidateRect(label.Hwnd(), nullptr, TRUE);  // the second paint uses the label's font
    UpdateWindow(label.Hwnd());
    test::PumpMessages();
    const RECT drawn = InkExtent(test::CaptureClient(label.Hwnd()), [&](int x, int y) {
        return test::PictureParent::PictureAt(kPlace.left + x, kPlace.top + y);
    });

    const FontFacts facts = FactsOf(label.font());
    FontHandle natural(CreateFontW(15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, HANGUL_CHARSET,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   DEFAULT_PITCH, facts.face.c_str()));
    const RECT expected = ReferenceInk(natural.get(), {400, 80});
    EXPECT_NEAR(drawn.right - drawn.left, expected.right - expected.left, 1) << Narrow(facts.face);
    EXPECT_NEAR(drawn.bottom - drawn.top, expected.bottom - expected.top, 1) << Narrow(facts.face);
}

// The main window's template with its places and its labels' fonts, for a screenshot.
class LabelledWindow : public Dialog {
  public:
    LabelledWindow() : Dialog(IDD_SVTPATCHER_DIALOG) {
        for (int i = 0; i < 5; ++i) BindControl(IDC_TXT_PERCENT + i, labels_[i]);
    }

  protected:
    bool OnInitDialog() override {
        Dialog::OnInitDialog();
        PlaceMainWindow(Hwnd());
        const wchar_t* texts[5] = {L"42%", L"서버와 연결중입니다", L"파일 3 / 12", L"남은 시간",
                                   L"1분 20초"};
        for (int i = 0; i < 5; ++i) {
            labels_[i].textColor = RGB(0, 0, 0);
            if (i == 0)
                labels_[i].CreateTextFont(50, 20, L"Rix밝은고딕B");
            else
                labels_[i].CreateTextFont(15, 5, L"Rix밝은고딕M");
            SetWindowTextW(labels_[i].Hwnd(), texts[i]);
        }
        return true;
    }

  private:
    CSkinStatic labels_[5];
};

void SaveShot(HWND window, const wchar_t* name) {
    RECT place{};
    GetWindowRect(window, &place);
    test::SaveCapture(test::CaptureScreen(place), test::BuildPath(name));
}

TEST(HangulLabelTest, MainWindowScreenshot) {
    test::LookedAt<LabelledWindow> window;
    window.look = [](HWND hwnd) {
        test::PumpFor(300ms);
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        test::PumpFor(300ms);
        SaveShot(hwnd, L"hangul-main-window.bmp");
    };
    window.DoModal();
}

// --- The settings dialog ----------------------------------------------------------------------

TEST(HangulSettingsTest, TemplateGroupAndLabelFontsReadAtTheirSizes) {
    GlobalSkin().UseSkinFolder(Narrow(test::BuildPath(L"app")), GetModuleHandleW(nullptr));
    GlobalSkin().SetSkinColours();
    FontFacts dialogFont, groupFont, labelFont;
    test::LookedAt<COptionPopWnd> dialog;
    dialog.look = [&](HWND hwnd) {
        auto fontOf = [&](int id) {
            return reinterpret_cast<HFONT>(SendDlgItemMessageW(hwnd, id, WM_GETFONT, 0, 0));
        };
        dialogFont = ExpectReadable(fontOf(IDC_BTN_SETTINGS_OK));
        groupFont = ExpectReadable(fontOf(IDC_GRP_RESOLUTION));
        labelFont = ExpectReadable(fontOf(IDC_LBL_RESOLUTION));
        test::PumpFor(300ms);
        SaveShot(hwnd, L"hangul-settings.bmp");
    };
    dialog.DoModal();
    GlobalSkin().UseSkinFolder("C:\\no-skin", nullptr);

    // 8 points at 96 dots per inch; the group box's and labels' fonts are given in pixels.
    EXPECT_NEAR(dialogFont.emHeight, 11, 1);
    EXPECT_NEAR(groupFont.cellHeight, 18, 1);
    EXPECT_NEAR(labelFont.cellHeight, 13, 1);
}

}  // namespace
}  // namespace svt
