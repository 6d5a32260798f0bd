// Pictures decoded by GDI+ for the skinned buttons: PNG images embedded in the program.
#pragma once

#include <windows.h>

#include <memory>

namespace Gdiplus {
class Bitmap;
}

namespace svt {

class CGdiPlusBitmap {
  public:
    CGdiPlusBitmap();
    virtual ~CGdiPlusBitmap();
    CGdiPlusBitmap(const CGdiPlusBitmap&) = delete;
    CGdiPlusBitmap& operator=(const CGdiPlusBitmap&) = delete;

    // Null until a picture was loaded.
    Gdiplus::Bitmap* bitmap() const { return bitmap_.get(); }

  protected:
    std::unique_ptr<Gdiplus::Bitmap> bitmap_;
};

// A picture of resource type "PNG". GDI+ reads the pixels lazily from its stream, so the copy of
// the bytes stays in a locked movable block for as long as the bitmap lives.
class CGdiPlusBitmapResource : public CGdiPlusBitmap {
  public:
    ~CGdiPlusBitmapResource() override;

    // Replaces the picture with resource `id` of `module` (null = the executable). False, and
    // no picture, when the resource is missing, empty or does not decode.
    bool Load(int id, HMODULE module = nullptr);

  private:
    void Empty();

    HGLOBAL block_ = nullptr;
};

}  // namespace svt
