#include "framework/font_face.h"

namespace svt {

namespace {

constexpr wchar_t kWindowsHangulFace[] = L"Malgun Gothic";

int CALLBACK NoteFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

// Stops at the first proportional TrueType face; vertical faces ("@name") are left out.
int CALLBACK NoteHangulFace(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type,
                            LPARAM found) {
    const bool trueType = (type & TRUETYPE_FONTTYPE) != 0;
    // The bit's name says the opposite of what it means: set, the pitch is variable.
    const bool proportional = (metrics->tmPitchAndFamily & TMPF_FIXED_PITCH) != 0;
    if (!trueType || !proportional || font->lfFaceName[0] == L'@') return 1;
    *reinterpret_cast<std::wstring*>(found) = font->lfFaceName;
    return 0;
}

void Enumerate(const LOGFONTW& query, FONTENUMPROCW callback, LPARAM data) {
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, const_cast<LOGFONTW*>(&query), callback, data, 0);
    ReleaseDC(nullptr, screen);
}

}  // namespace

bool FontFaceInstalled(const std::wstring& face) {
    if (face.empty() || face.size() >= LF_FACESIZE) return false;
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    face.copy(query.lfFaceName, face.size());
    bool found = false;
    Enumerate(query, NoteFound, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::wstring InstalledHangulFace() {
    if (FontFaceInstalled(kWindowsHangulFace)) return kWindowsHangulFace;
    LOGFONTW query{};
    query.lfCharSet = HANGUL_CHARSET;
    std::wstring found;
    Enumerate(query, NoteHangulFace, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::wstring HangulCapableFace(const std::wstring& face) {
    if (FontFaceInstalled(face)) return face;
    const std::wstring hangul = InstalledHangulFace();
    return hangul.empty() ? face : hangul;
}

HFONT CreateHangulCapableFont(const std::wstring& face, int height, int width, int weight) {
    const bool installed = FontFaceInstalled(face);
    const std::wstring chosen = installed ? face : HangulCapableFace(face);
    // Without a Hangul face of its own the Korean character set still steers the font mapper.
    return CreateFontW(height, installed ? width : 0, 0, 0, weight, FALSE, FALSE, FALSE,
                       installed ? DEFAULT_CHARSET : HANGUL_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, chosen.c_str());
}

}  // namespace svt
