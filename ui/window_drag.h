// Dragging a borderless window by its picture, without capturing the mouse: a left-button down
// starts it, the next left-button up that reaches the window ends it, and in between every
// queued message moves the window by how far the cursor went.
#pragma once

#include <windows.h>

namespace svt {

class WindowDrag {
  public:
    bool dragging() const { return dragging_; }

    void Start(POINT cursor);
    void Stop() { dragging_ = false; }
    // Moves `window` by the cursor's travel since the last position, keeping its size.
    void Follow(HWND window, POINT cursor);

  private:
    bool dragging_ = false;
    POINT last_{};
};

}  // namespace svt
