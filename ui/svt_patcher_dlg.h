// The main window: the borderless 1024 x 576 picture of template 102, run modally by the
// application. It shows the patch run's progress in its skinned texts and bars and hands the
// run's messages and commands to the run; it ends only through the run's closing sequence.
#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <optional>

#include "framework/dialog.h"
#include "framework/gdi.h"
#include "framework/gdiplus_session.h"
#include "settings/game_settings.h"
#include "skin/gdiplus_bitmap.h"
#include "skin/progress_ctrl.h"
#include "skin/skin_button.h"
#include "skin/skin_static.h"
#include "ui/button_hover.h"
#include "ui/main_window_layout.h"
#include "ui/notice_pane.h"
#include "ui/option_pop_wnd.h"
#include "ui/paint_pacer.h"
#include "ui/window_drag.h"
#include "ui/window_picture.h"
#include "workflow/patch_run.h"
#include "workflow/patch_window.h"

namespace svt {

class CSvtPatcherDlg : public Dialog, private PatchWindow {
  public:
    explicit CSvtPatcherDlg(HWND parent = nullptr);
    ~CSvtPatcherDlg() override;

    // Hover, its sound and dragging by the picture.
    bool PreTranslateMessage(MSG& msg) override;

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
    void ShowNoticePage(const ServerAddress& patchServer) override;
    int Ask(const std::string& text, UINT type) override;
    void DeliverPendingMessages() override;
    void QuitRun() override;
    void ExitNow(int code) override;
    void FinishClose() override;

    // Texts and bars reach their controls at the pace of the screen (see PaintPacer).
    void PaintWhenPaced();
    void PaintPending();
    void LookOfTexts();
    void CreateTextFonts();
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    static std::size_t BarIndex(int id) { return id == kIdFileBar ? 0 : 1; }

    void RunCommand(WORD id);
    void OpenSettings();
    bool SettingsShown() const;
    bool OnAButtonOrNotice(POINT cursor) const;
    CSkinButton& Button(int id);

    void AppendAboutItem();
    void LoadButtonImages();
    void NameButtons();
    void SetIcons();
    void MakeLayered();
    void ColourProgressBars();
    void PaintIcon(HDC dc);

    GdiplusSession gdiplus_;  // first in, last out: the pictures need it
    IconHandle bigIcon_;
    IconHandle smallIcon_;
    // Composed on a thread of its own from the start of the initialisation.
    WindowPicture picture_{kMainWindowWidth, kMainWindowHeight};
    UINT dpi_ = USER_DEFAULT_SCREEN_DPI;  // of the screen the window is on

    // Percent, status, counter, time label and time text (controls 1014 to 1018).
    std::array<std::string, 5> texts_;
    std::array<CSkinStatic, 5> statics_;
    std::array<CMyProgressCtrl, 2> bars_;  // file bar 1020, overall bar 1021
    static constexpr UINT_PTR kPaintTimer = 1;
    static constexpr DWORD kFramePeriodMs = 40;
    PaintPacer pacer_{kFramePeriodMs};
    bool textsPending_ = false;
    std::array<std::optional<BarState>, 2> pendingBars_;

    // In the order the hover visits them: 1003, 1002, 1012, 1004, 1006, 1005, 1007, 1008, 1009,
    // 1001, 1011.
    std::array<CSkinButton, 11> buttons_;
    // The buttons' pictures, five per button (normal, toggled, hover, toggled+hover, disabled).
    std::array<CGdiPlusBitmapResource, 11 * CSkinButton::kStateCount> buttonImages_;
    ButtonHover hover_;
    WindowDrag drag_;

    CExplorerNotice notice_;
    COptionPopWnd settings_;
    GameSettings settingsValues_;
    PatchRun run_;
};

}  // namespace svt
