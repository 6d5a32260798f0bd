// A text label drawn over a snapshot of the parent's picture behind it, so that it looks
// transparent on the main window's image, with a font and colour of its own.
#pragma once

#include <windows.h>

#include <string>

#include "framework/gdi.h"
#include "framework/subclassed_window.h"

namespace svt {

// A bitmap-backed device context of a fixed size.
// What it had selected before is put back before anything is deleted: a GDI object must not be
// deleted while a device context still holds it.
struct Surface {
    MemoryDC dc;
    BitmapHandle bitmap;
    HGDIOBJ previous = nullptr;
    HGDIOBJ previousFont = nullptr;

    bool exists() const { return static_cast<bool>(dc); }
    void Create(HDC compatibleWith, int width, int height);
    // The font stays the caller's; DeselectFont gives it back.
    void SelectFont(HFONT font);
    void DeselectFont();
    void Release();
    ~Surface() { Release(); }
};

// Takes the pixels of `control`'s parent behind it into `into`: the parent draws its picture
// there when it answers WM_PRINTCLIENT (painted on screen or not), otherwise what the screen
// shows is taken.
void CaptureParentBehind(HWND control, Surface& into, int width, int height);

class CSkinStatic : public SubclassedWindow {
  public:
    COLORREF textColor = RGB(255, 255, 255);

    // Cell height and average width in pixels, normal weight. A face that is not installed gives
    // way to one with Hangul glyphs.
    void CreateTextFont(int height, int width, const std::wstring& face);
    // Takes the parent's picture behind the label again at the next paint: after the label or
    // its parent changed size.
    void ForgetPicture();
    // The font the label composes its texts with; none until CreateTextFont.
    HFONT font() const { return font_.get(); }

    bool OnReflectedMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  protected:
    void PreSubclassWindow() override;
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  private:
    void Compose(HDC queried);
    void CaptureBackground(int width, int height);
    void DrawItem(const DRAWITEMSTRUCT& item);
    std::wstring WindowText() const;

    bool paintedOnce_ = false;
    FontHandle font_;  // before the surfaces: it outlives the text surface that selects it
    Surface background_;
    Surface text_;
    std::wstring lastText_;
};

}  // namespace svt
