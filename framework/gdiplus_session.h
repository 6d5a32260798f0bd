// GDI+ started for the lifetime of an object. Sessions nest: each one pairs its own start-up
// with its own shutdown.
#pragma once

#include <windows.h>

#include <cstdint>

namespace svt {

class GdiplusSession {
  public:
    GdiplusSession();
    ~GdiplusSession();
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

    bool ok() const { return token_ != 0; }

  private:
    ULONG_PTR token_ = 0;
};

}  // namespace svt
