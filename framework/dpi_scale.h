// Sizes drawn for 96 dots per inch, at a screen's own density. Each edge of a rectangle is
// scaled on its own, so rectangles that touch at 96 DPI still touch, without gaps or overlaps.
#pragma once

#include <windows.h>

namespace svt {

inline constexpr UINT kBaseDpi = USER_DEFAULT_SCREEN_DPI;

// `value` pixels at 96 DPI, at `dpi`: rounded to the nearest, halves away from zero, so that a
// negative font height (a character height) scales like a positive one (a cell height).
int ScaleForDpi(int value, UINT dpi);

RECT ScaleRectForDpi(const RECT& rect, UINT dpi);
POINT ScalePointForDpi(POINT point, UINT dpi);
SIZE ScaleSizeForDpi(SIZE size, UINT dpi);

// A font's height and average width as LOGFONT has them; 0 (the face's own) stays 0.
LOGFONTW ScaleFontForDpi(const LOGFONTW& font, UINT dpi);

}  // namespace svt
