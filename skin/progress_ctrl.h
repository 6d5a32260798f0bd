// A progress bar drawn as two flat colour areas, repainted only when the bar's width changes.
#pragma once

#include <windows.h>

#include "framework/subclassed_window.h"

namespace svt {

// Width in pixels of the bar part for a position; 0 for an empty range.
int BarWidth(int position, int lower, int upper, int clientWidth);

class CMyProgressCtrl : public SubclassedWindow {
  public:
    CMyProgressCtrl();

    // The owner sets colours and bounds directly.
    COLORREF barColour;
    COLORREF backgroundColour;
    int lower = 0;
    int upper = 100;

    // Returns the previous position; -1 when there is no window.
    int SetPos(int position);
    int position() const { return position_; }
    int lastBarWidth() const { return lastBarWidth_; }

  protected:
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  private:
    void Paint();

    int position_ = 0;
    int lastBarWidth_ = -1;
};

}  // namespace svt
