// Choosing fonts by face name when the face may not be installed.
#pragma once

#include <windows.h>

#include <string>

namespace svt {

// Whether the system offers a font family of that name (a configured substitute counts).
bool FontFaceInstalled(const std::wstring& face);

// A font of `face` whose characters include Hangul: when the face is missing, the font mapper
// is asked for the Korean character set, so that it picks a face with Hangul glyphs rather than
// a default one that shows boxes.
HFONT CreateHangulCapableFont(const std::wstring& face, int height, int width, int weight);

}  // namespace svt
