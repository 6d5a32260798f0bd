// The main window's picture: background, overlay, title mark, left panel, notice frame and start
// backdrop, composed once into one bitmap of the window's size. Each embedded image is decoded
// only for its composition and released right after, so the window holds one picture instead of
// six. The composition runs on a thread of its own while the window initialises and the run
// connects: decoding must not hold up the run's first request.
#pragma once

#include <windows.h>

#include <memory>
#include <thread>

namespace Gdiplus {
class Bitmap;
}

namespace svt {

class WindowPicture {
  public:
    WindowPicture(int width, int height);
    ~WindowPicture();  // waits for a composition under way
    WindowPicture(const WindowPicture&) = delete;
    WindowPicture& operator=(const WindowPicture&) = delete;

    // Starts the composition on its own thread; a GDI+ session must run until it has ended
    // (the destructor waits for it).
    void StartComposing();
    // Draws the picture with its top-left corner at `offset`, waiting for the composition or
    // composing here if none was started. Missing images leave their part transparent.
    void Draw(HDC dc, POINT offset = {0, 0});

  private:
    void Compose();
    void WaitForComposition();

    int width_;
    int height_;
    bool composed_ = false;
    std::thread composer_;
    std::unique_ptr<Gdiplus::Bitmap> picture_;
};

}  // namespace svt
