// The main window: the borderless 1024 x 576 picture of template 102, run modally by the
// application. It shows the patch run's progress in its skinned texts and bars and hands the
// run's messages and commands to the run; it ends only through the run's closing sequence.
#pragma once

#include <windows.h>

#include <array>
#include <memory>

#include "framework/dialog.h"
#include "framework/gdi.h"
#include "framework/gdiplus_session.h"
#include "skin/progress_ctrl.h"
#include "skin/skin_static.h"
#include "workflow/patch_run.h"
#include "workflow/patch_window.h"

namespace Gdiplus {
class Bitmap;
}

namespace svt {

inline constexpr int kMainWindowWidth = 1024;
inline constexpr int kMainWindowHeight = 576;

class CSvtPatcherDlg : public Dialog, private PatchWindow {
  public:
    explicit CSvtPatcherDlg(HWND parent = nullptr);
    ~CSvtPatcherDlg() override;

  protected:
    bool OnInitDialog() override;
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    // Enter and Escape never end the window: only the closing sequence does.
    void OnOK() override {}
    void OnCancel() override {}

  private:
    // What the patch run needs of its window.
    HWND Handle() const override { return Hwnd(); }
    void ShowTexts(const DisplayTexts& texts) override;
    void ShowBar(int id, const BarState& bar) override;
    void EnableButton(int id, bool enable) override;
    void SetAutoStartSwitch(bool on) override;
    int Ask(const std::string& text, UINT type) override;
    void DeliverPendingMessages() override;
    void QuitRun() override;
    void ExitNow(int code) override;
    void FinishClose() override;

    void LookOfTexts();
    CMyProgressCtrl& Bar(int id) { return id == kIdFileBar ? bars_[0] : bars_[1]; }

    void AppendAboutItem();
    void SetIcons();
    void MakeLayered();
    void ColourProgressBars();
    void LoadPictures();
    void PaintPicture(HDC dc, POINT offset = {0, 0});

    GdiplusSession gdiplus_;  // first in, last out: the pictures need it
    IconHandle bigIcon_;
    IconHandle smallIcon_;
    // Background, overlay, title mark, left panel, notice frame, start backdrop.
    std::array<std::unique_ptr<Gdiplus::Bitmap>, 6> pictures_;

    // Percent, status, counter, time label and time text (controls 1014 to 1018).
    std::array<std::string, 5> texts_;
    std::array<CSkinStatic, 5> statics_;
    std::array<CMyProgressCtrl, 2> bars_;  // file bar 1020, overall bar 1021
    bool autoStartOn_ = false;
    PatchRun run_;
};

}  // namespace svt
