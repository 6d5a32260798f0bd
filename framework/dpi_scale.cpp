/*
 * Scales pixel measures from kBaseDpi to a given DPI with rounding half away from zero, and
 * applies this to rectangles, points, sizes and font metrics.
 */
#include "framework/dpi_scale.h"

namespace svt {

int ScaleForDpi(int value, UINT dpi) {
    // A 64-bit product keeps large value-times-dpi from overflowing int. Rounding on the magnitude
    // makes negatives mirror positives: at 1.5 times the base, 1 becomes 1.5 and rounds to 2, and
    // -1 becomes -2.
    const long long scaled = static_cast<long long>(value) * dpi;
    const long long half = kBaseDpi / 2;
    return static_cast<int>(scaled >= 0 ? (scaled + half) / kBaseDpi
                                        : -((-scaled + half) / kBaseDpi));
}

RECT ScaleRectForDpi(const RECT& rect, UINT dpi) {
    return RECT{ScaleForDpi(rect.left, dpi), ScaleForDpi(rect.top, dpi),
                ScaleForDpi(rect.right, dpi), ScaleForDpi(rect.bottom, dpi)};
}

POINT ScalePointForDpi(POINT point, UINT dpi) {
    return POINT{ScaleForDpi(point.x, dpi), ScaleForDpi(point.y, dpi)};
}

SIZE ScaleSizeForDpi(SIZE size, UINT dpi) {
    return SIZE{ScaleForDpi(size.cx, dpi), ScaleForDpi(size.cy, dpi)};
}

LOGFONTW ScaleFontForDpi(const LOGFONTW& font, UINT dpi) {
    LOGFONTW scaled = font;
    // Symmetric rounding keeps a negative height negative, and a width of 0 stays 0.
    scaled.lfHeight = ScaleForDpi(font.lfHeight, dpi);
    scaled.lfWidth = ScaleForDpi(font.lfWidth, dpi);
    return scaled;
}

}  // namespace svt
