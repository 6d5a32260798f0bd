// The main window: the borderless 1024 x 576 picture of template 102, run modally by the
// application. For now it shows its picture and closes on the system close; the patch run and
// the skinned controls join it later.
#pragma once

#include <windows.h>

#include <array>
#include <memory>

#include "framework/dialog.h"
#include "framework/gdi.h"
#include "framework/gdiplus_session.h"

namespace Gdiplus {
class Bitmap;
}

namespace svt {

inline constexpr int kMainWindowWidth = 1024;
inline constexpr int kMainWindowHeight = 576;

class CSvtPatcherDlg : public Dialog {
  public:
    explicit CSvtPatcherDlg(HWND parent = nullptr);
    ~CSvtPatcherDlg() override;

  protected:
    bool OnInitDialog() override;
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  private:
    void AppendAboutItem();
    void SetIcons();
    void MakeLayered();
    void ColourProgressBars();
    void LoadPictures();
    void PaintPicture(HDC dc);

    GdiplusSession gdiplus_;  // first in, last out: the pictures need it
    IconHandle bigIcon_;
    IconHandle smallIcon_;
    // Background, overlay, title mark, left panel, notice frame, start backdrop.
    std::array<std::unique_ptr<Gdiplus::Bitmap>, 6> pictures_;
};

}  // namespace svt
