/*
 * Double-buffers drawing. The constructor makes a memory context and bitmap the size of the
 * rectangle, and shifts the window origin so callers draw in target coordinates. The destructor
 * copies the result back and reselects the old bitmap. On a raster printer none of this happens.
 */
#include "skin/mem_dc.h"

namespace svt {

namespace {

bool IsEmpty(const RECT* r) {
    // A null rectangle or an all-zero one both mean: use the clip box.
    return !r || (r->left == 0 && r->top == 0 && r->right == 0 && r->bottom == 0);
}

}  // namespace

CMyMemDC::CMyMemDC(HDC target, const RECT* rect)
    : target_(target), offScreen_(GetDeviceCaps(target, TECHNOLOGY) != DT_RASPRINTER) {
    if (!offScreen_) return;
    if (IsEmpty(rect))
        GetClipBox(target, &rect_);
    else
        rect_ = *rect;
    memory_.reset(CreateCompatibleDC(target));
    bitmap_.reset(
        CreateCompatibleBitmap(target, rect_.right - rect_.left, rect_.bottom - rect_.top));
    previousBitmap_ = SelectObject(memory_.get(), bitmap_.get());
    // With the origin at the rectangle's corner, drawing at (rect.left, rect.top) lands on bitmap
    // pixel (0, 0).
    SetWindowOrgEx(memory_.get(), rect_.left, rect_.top, nullptr);
}

CMyMemDC::~CMyMemDC() {
    if (!offScreen_) return;
    BitBlt(target_, rect_.left, rect_.top, rect_.right - rect_.left, rect_.bottom - rect_.top,
           memory_.get(), rect_.left, rect_.top, SRCCOPY);
    // The old bitmap goes back in before the owned context and bitmap are released.
    SelectObject(memory_.get(), previousBitmap_);
}

}  // namespace svt
