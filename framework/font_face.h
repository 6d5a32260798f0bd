// Choosing fonts by face name when the face may not be installed.
#pragma once

#include <windows.h>

#include <string>

namespace svt {

// Whether the system offers a font family of that name (a configured substitute counts).
bool FontFaceInstalled(const std::wstring& face);

// The face Hangul texts are drawn with when their own is missing: "Malgun Gothic", which every
// Windows since Vista has, else the first proportional TrueType face with Hangul that the system
// offers for the Korean character set. Empty when there is none.
std::wstring InstalledHangulFace();

// `face` when it is installed, else InstalledHangulFace (`face` again when there is none).
std::wstring HangulCapableFace(const std::wstring& face);

// A font of cell height `height` pixels whose characters include Hangul: `face` with the average
// width `width` when it is installed; otherwise HangulCapableFace at its own natural width, since
// a width chosen for one face squeezes or stretches every glyph of another.
HFONT CreateHangulCapableFont(const std::wstring& face, int height, int width, int weight);

}  // namespace svt
