// A dialog with a frame drawn from the skin store's bitmaps: caption, borders, caption buttons,
// icon and title, top corners rounded by a window region, and caption buttons that the dialog
// hit-tests and presses itself. Enter, Escape and Alt+F4 never end a skinned dialog.
//
// The skin store must be filled before a skinned dialog is constructed.
#pragma once

#include <windows.h>

#include "framework/dialog.h"
#include "framework/gdi.h"

namespace svt {

// The caption buttons' rectangles in screen coordinates, for a window rectangle and the size of
// the exit button's bitmap. Left and top edges are inside, right and bottom outside.
struct CaptionButtonRects {
    RECT exit;
    RECT maxRestore;
    RECT minimize;
};
CaptionButtonRects CaptionButtonsOf(const RECT& window, int buttonWidth, int buttonHeight);

// The window's shape for a window of `width` x `height` (window coordinates): the rectangle with
// its top corners rounded, inset when maximised.
HRGN CreateFrameRegion(int width, int height, bool maximized);

class CSkinDialog : public Dialog {
  public:
    CSkinDialog(int templateId, HWND parent = nullptr);
    ~CSkinDialog() override;

    // Keys that would end the dialog are consumed; a caption button acts when it is pressed
    // and released inside its rectangle.
    bool PreTranslateMessage(MSG& msg) override;

    // Paints the whole frame off-screen and copies it in one piece. Nothing without a caption.
    void DrawSkinFrame();

    // Pressed caption button: 0 none, 1 minimise, 2 maximise or restore, 4 exit.
    int pressedButton() const { return pressed_; }

  protected:
    // The skinned frame's own message handlers.
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  private:
    enum Piece {
        kCaptionLeft,
        kCaptionCentre,
        kCaptionRight,
        kLeft,
        kBottomLeft,
        kBottom,
        kBottomRight,
        kRight,
        kPieceCount
    };
    struct Metric {
        int width = 0;
        int height = 0;
    };

    bool HasCaption() const;
    void LoadFrame();
    bool OnButtonDown(POINT pt);
    void OnButtonUp(POINT pt);
    void ShapeNewWindow();
    void ApplyRegion(bool maximized);
    bool IsLayered() const;
    void KeyOutsideRegion(int width, int height);
    void AdjustClientArea(RECT& proposed) const;
    void SetActiveLook(bool active);
    void MakeLayeredOnce();
    void ComposeFrame(HDC dc, int width, int height, bool minimized, bool maximized) const;
    void DrawTitle(HDC dc, int width, int height, bool minimized) const;

    RegionHandle region_;
    BrushHandle keyBrush_;
    int pressed_ = 0;
    bool madeLayered_ = false;
    bool overSizingBorder_ = false;
    bool active_ = false;
    COLORREF captionTextColour_ = 0;
    Metric metrics_[kPieceCount];
    Metric button_;
    HBITMAP pieces_[kPieceCount] = {};
    HBITMAP minimizeImage_ = nullptr;
    HBITMAP maximizeImage_ = nullptr;
    HBITMAP restoreImage_ = nullptr;
    HBITMAP exitImage_ = nullptr;
    HICON captionIcon_ = nullptr;
};

}  // namespace svt
