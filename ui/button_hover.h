// The main window's hover effect: on every mouse move each skinned button learns whether the
// cursor is over it and repaints; entering a button sounds once.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "skin/skin_button.h"

namespace svt {

class ButtonHover {
  public:
    // `enterSound` runs each time the cursor enters a button.
    explicit ButtonHover(std::function<void()> enterSound) : enterSound_(std::move(enterSound)) {}

    // Buttons are visited in the order they were added. A switch keeps its hover look while it
    // is held down.
    void Add(CSkinButton& button, bool keepWhilePushed = false);

    // A mouse move at `cursor` (screen coordinates).
    void OnMouseMove(POINT cursor);

  private:
    struct Entry {
        CSkinButton* button;
        bool keepWhilePushed;
    };
    std::vector<Entry> buttons_;
    std::function<void()> enterSound_;
};

}  // namespace svt
