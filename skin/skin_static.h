// A text label drawn over a snapshot of the parent's picture behind it, so that it looks
// transparent on the main window's image, with a font and colour of its own.
#pragma once

#include <windows.h>

#include <string>

#include "framework/gdi.h"
#include "framework/subclassed_window.h"

namespace svt {

// A bitmap-backed device context of a fixed size.
struct Surface {
    MemoryDC dc;
    BitmapHandle bitmap;
    HGDIOBJ previous = nullptr;

    bool exists() const { return static_cast<bool>(dc); }
    void Create(HDC compatibleWith, int width, int height);
    void Release();
    ~Surface() { Release(); }
};

class CSkinStatic : public SubclassedWindow {
  public:
    COLORREF textColor = RGB(255, 255, 255);

    // Cell height and average width in pixels, normal weight.
    void CreateTextFont(int height, int width, const std::wstring& face);

    bool OnReflectedMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  protected:
    void PreSubclassWindow() override;
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  private:
    void Compose(HDC queried);
    void DrawItem(const DRAWITEMSTRUCT& item);
    std::wstring WindowText() const;

    bool paintedOnce_ = false;
    Surface background_;
    Surface text_;
    std::wstring lastText_;
    FontHandle font_;
};

}  // namespace svt
