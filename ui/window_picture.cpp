#include "ui/window_picture.h"

#include <objbase.h>

#include <array>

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

}  // namespace

WindowPicture::WindowPicture(int width, int height) : width_(width), height_(height) {}

WindowPicture::~WindowPicture() { WaitForComposition(); }

void WindowPicture::StartComposing() {
    if (composed_ || composer_.joinable()) return;
    composed_ = true;
    composer_ = std::thread([this] {
        // The platform's image decoders may be COM objects.
        const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        Compose();
        if (SUCCEEDED(com)) CoUninitialize();
    });
}

void WindowPicture::WaitForComposition() {
    if (composer_.joinable()) composer_.join();
}

// Premultiplied alpha: transparent where nothing was drawn, and blended the same way as the
// images would be drawn one by one onto the window.
void WindowPicture::Compose() {
    picture_ = std::make_unique<Gdiplus::Bitmap>(width_, height_, PixelFormat32bppPARGB);
    if (picture_->GetLastStatus() != Gdiplus::Ok) {
        picture_.reset();
        return;
    }
    Gdiplus::Graphics graphics(picture_.get());
    graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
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

void WindowPicture::Draw(HDC dc, POINT offset) {
    WaitForComposition();
    if (!composed_) {
        composed_ = true;
        Compose();
    }
    if (!picture_) return;
    Gdiplus::Graphics graphics(dc);
    graphics.DrawImage(picture_.get(), offset.x, offset.y, width_, height_);
}

}  // namespace svt
