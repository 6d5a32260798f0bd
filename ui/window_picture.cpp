#include "ui/window_picture.h"

#include <array>
#include <memory>

#include "framework/dpi_scale.h"
#include "framework/gdiplus_headers.h"
#include "framework/gdiplus_image.h"
#include "resources/resource_ids.h"

namespace svt {

namespace {

// Where each image goes, in drawing order; the overlay is stretched over the background.
struct PicturePlace {
    int resource;
    int x;
    int y;
};
constexpr std::array<PicturePlace, 6> kPicturePlaces = {{
    {IDB_PNG_BACKGROUND, 0, 0},
    {IDB_PNG_OVERLAY, 0, 0},
    {IDB_PNG_TITLE_MARK, 478, 4},
    {IDB_PNG_LEFT_PANEL, 0, 30},
    {IDB_PNG_NOTICE_FRAME, 778, 310},
    {IDB_PNG_START_DISABLED, 780, 490},
}};

// A top-down 32-bit DIB section, all zero: transparent.
HBITMAP TransparentSection(int width, int height, void** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

// Drawn in 96-DPI coordinates; the transform scales them. Bicubic sampling keeps the texts and
// edges of the pictures smooth where pixels are stretched; at 96 DPI nothing is resampled.
void DrawPlaces(Gdiplus::Graphics& graphics, UINT dpi) {
    if (dpi != kBaseDpi) {
        const float scale = static_cast<float>(dpi) / kBaseDpi;
        graphics.ScaleTransform(scale, scale);
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHighQuality);
    }
    UINT backgroundWidth = 0, backgroundHeight = 0;
    for (const PicturePlace& place : kPicturePlaces) {
        const std::unique_ptr<Gdiplus::Bitmap> image =
            LoadPngResource(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(place.resource));
        if (!image) continue;
        if (place.resource == IDB_PNG_BACKGROUND) {
            backgroundWidth = image->GetWidth();
            backgroundHeight = image->GetHeight();
        }
        if (place.resource == IDB_PNG_OVERLAY) {
            // Stretched to the background; without one it has nothing to cover.
            if (!backgroundWidth) continue;
            graphics.DrawImage(image.get(), 0, 0, backgroundWidth, backgroundHeight);
        } else {
            graphics.DrawImage(image.get(), place.x, place.y, image->GetWidth(),
                               image->GetHeight());
        }
    }
}

}  // namespace

WindowPicture::WindowPicture(int width, int height)
    : baseWidth_(width), baseHeight_(height), width_(width), height_(height) {}

// GDI+ draws straight into the section's bits (premultiplied alpha, as the blend wants them):
// transparent where nothing was drawn, and blended the same way as the images would be drawn
// one by one onto the window.
void WindowPicture::Compose(UINT dpi) {
    if (composed_ && dpi == dpi_) return;
    composed_ = true;
    dpi_ = dpi;
    picture_.reset();
    width_ = ScaleForDpi(baseWidth_, dpi);
    height_ = ScaleForDpi(baseHeight_, dpi);
    void* bits = nullptr;
    BitmapHandle section(TransparentSection(width_, height_, &bits));
    if (!section) return;
    {
        Gdiplus::Bitmap surface(width_, height_, width_ * 4, PixelFormat32bppPARGB,
                                static_cast<BYTE*>(bits));
        if (surface.GetLastStatus() != Gdiplus::Ok) return;
        Gdiplus::Graphics graphics(&surface);
        DrawPlaces(graphics, dpi);
    }
    GdiFlush();
    picture_ = std::move(section);
}

void WindowPicture::Draw(HDC dc, POINT offset) {
    if (!composed_) Compose();
    if (!picture_) return;
    const MemoryDC source(CreateCompatibleDC(dc));
    if (!source) return;
    const ScopedSelect select(source.get(), picture_.get());
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, offset.x, offset.y, width_, height_, source.get(), 0, 0, width_, height_, blend);
}

}  // namespace svt
