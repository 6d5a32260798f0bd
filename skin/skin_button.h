// A push button drawn from up to five pictures (normal, hover, toggled, toggled and hover,
// disabled) alpha-blended over the parent's pixels behind it. The pictures are composed once,
// at the first paint; later paints copy the surface of the current state.
//
// The button tracks nothing itself: its owner sets the hover and toggled flags and invalidates
// it. The parent must pass its WM_CTLCOLORBTN and WM_DRAWITEM on to the button (the dialog
// framework does with ReflectToControl).
#pragma once

#include <windows.h>

#include "framework/subclassed_window.h"
#include "skin/gdiplus_bitmap.h"
#include "skin/skin_static.h"

namespace svt {

// The focus frame of the buttons in a window shows once the keyboard has moved the focus there.
void ShowKeyboardCues(HWND window);
bool KeyboardCuesShown(HWND window);
// Shows them when `msg` moves the focus by keyboard (Tab, an arrow key).
void NoteKeyboardNavigation(const MSG& msg);

class CSkinButton : public SubclassedWindow {
  public:
    enum State { kNormal, kToggled, kHover, kToggledHover, kDisabled, kStateCount };

    // Set by the owner before the first paint; the pictures are not owned.
    CGdiPlusBitmapResource* images[kStateCount] = {};
    bool hasHoverImage = false;
    // Set by the owner at any time; invalidate the button afterwards.
    bool hover = false;
    bool toggled = false;

    // Composes the pictures again at the next paint, over what the parent shows then: after
    // the button or its parent changed size.
    void ForgetPictures();

    // Which surface a paint shows.
    State StateToDraw(bool disabled) const;

    bool PreTranslateMessage(MSG& msg) override;
    bool OnReflectedMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  protected:
    void PreSubclassWindow() override;
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  private:
    void Prepare(HDC queried);
    void CaptureBackground(int width, int height);
    void DrawItem(const DRAWITEMSTRUCT& item);
    static void DrawFocusCue(HDC dc, int width, int height);

    bool prepared_ = false;
    Surface background_;
    Surface surfaces_[kStateCount];
};

}  // namespace svt
