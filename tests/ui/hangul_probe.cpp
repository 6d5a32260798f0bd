// Draws a few Hangul syllables with the label font the main window asks for when its face is
// missing, and with the plain request, and tells whether each shows real glyphs: boxes look
// alike for every character, real glyphs differ. Prints one line per font; exit code 0 when the
// label font reads.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "framework/font_face.h"
#include "framework/gdi.h"

namespace {

using svt::BitmapHandle;
using svt::FontHandle;
using svt::MemoryDC;
using svt::ScopedSelect;

constexpr int kSize = 40;

// The black-on-white pixels of one character.
std::vector<bool> Glyph(HFONT font, wchar_t c) {
    MemoryDC dc(CreateCompatibleDC(nullptr));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kSize;
    info.bmiHeader.biHeight = -kSize;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    BitmapHandle bitmap(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    ScopedSelect selectBitmap(dc.get(), bitmap.get());
    ScopedSelect selectFont(dc.get(), font);
    RECT all{0, 0, kSize, kSize};
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc.get(), RGB(0, 0, 0));
    SetBkMode(dc.get(), TRANSPARENT);
    TextOutW(dc.get(), 2, 2, &c, 1);
    GdiFlush();
    std::vector<bool> ink(kSize * kSize);
    const auto* pixels = static_cast<const DWORD*>(bits);
    for (size_t i = 0; i < ink.size(); ++i) ink[i] = (pixels[i] & 0xFF) < 128;
    return ink;
}

bool Reads(HFONT font, const char* name) {
    const std::vector<bool> a = Glyph(font, L'가'), b = Glyph(font, L'나'), c = Glyph(font, L'검');
    const bool inked = std::count(a.begin(), a.end(), true) > 0;
    const bool distinct = a != b && b != c && a != c;
    std::printf("%s: %s\n", name, inked && distinct ? "glyphs" : "boxes");
    return inked && distinct;
}

}  // namespace

int wmain() {
    const wchar_t face[] = L"Rix밝은고딕M";
    std::printf("face installed: %s\n", svt::FontFaceInstalled(face) ? "yes" : "no");
    FontHandle plain(CreateFontW(30, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 DEFAULT_PITCH, face));
    FontHandle label(svt::CreateHangulCapableFont(face, 30, 0, FW_NORMAL));
    Reads(plain.get(), "default character set");
    return Reads(label.get(), "label font") ? 0 : 1;
}
