// The main window's picture: background, overlay, title mark, left panel, notice frame and start
// backdrop, composed once into one premultiplied 32-bit DIB section of the window's size. Each
// embedded image is decoded only for its composition and released right after, so the window
// holds one picture instead of six. The composition is meant for before the window's controls
// exist: the decoded images come and go while the process holds least, which keeps them out of
// its peak. Painting is a plain GDI alpha blend and allocates nothing.
#pragma once

#include <windows.h>

#include "framework/gdi.h"

namespace svt {

class WindowPicture {
  public:
    WindowPicture(int width, int height);
    WindowPicture(const WindowPicture&) = delete;
    WindowPicture& operator=(const WindowPicture&) = delete;

    // Composes the picture at `dpi`, its images scaled from 96 DPI with high-quality
    // interpolation; a GDI+ session must be running. Missing images leave their part
    // transparent. A picture already composed at that density is kept.
    void Compose(UINT dpi = USER_DEFAULT_SCREEN_DPI);
    // Draws the picture with its top-left corner at `offset`, composing it first if that has not
    // been done.
    void Draw(HDC dc, POINT offset = {0, 0});

  private:
    int baseWidth_;
    int baseHeight_;
    int width_;
    int height_;
    UINT dpi_ = 0;
    bool composed_ = false;
    BitmapHandle picture_;
};

}  // namespace svt
