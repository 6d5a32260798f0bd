// Off-screen canvases: drawing collects in a memory bitmap and reaches the target in one copy
// when the canvas ends, so controls repaint without flicker.
#pragma once

#include <windows.h>

#include "framework/gdi.h"

namespace svt {

class CMyMemDC {
  public:
    // Covers `rect` of the target (target coordinates), or the target's clip box when `rect` is
    // null or all zero. On a printer the canvas draws straight on the target.
    explicit CMyMemDC(HDC target, const RECT* rect = nullptr);
    virtual ~CMyMemDC();
    CMyMemDC(const CMyMemDC&) = delete;
    CMyMemDC& operator=(const CMyMemDC&) = delete;

    // The context to draw on, in target coordinates.
    HDC dc() const { return offScreen_ ? memory_.get() : target_; }
    operator HDC() const { return dc(); }
    const RECT& rect() const { return rect_; }
    bool offScreen() const { return offScreen_; }

  private:
    BitmapHandle bitmap_;
    HGDIOBJ previousBitmap_ = nullptr;
    HDC target_;
    RECT rect_{};
    bool offScreen_;
    MemoryDC memory_;
};

// The progress bar's canvas: always the target's clip box.
class CMemProgressDC : public CMyMemDC {
  public:
    explicit CMemProgressDC(HDC target) : CMyMemDC(target, nullptr) {}
};

}  // namespace svt
