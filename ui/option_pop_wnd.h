// The game settings dialog (template 103): resolution, window mode and DirectX version. OK writes
// Config.ini in the game folder; cancel, Escape and the close command write nothing.
//
// It keeps the platform's standard frame: of the skinned dialog it takes the keyboard rules and
// the caption-button presses, not the drawn frame.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "framework/gdi.h"
#include "settings/game_settings.h"
#include "skin/skin_dialog.h"
#include "ui/resolution_list.h"

namespace svt {

class COptionPopWnd : public CSkinDialog {
  public:
    explicit COptionPopWnd(HWND parent = nullptr);

    // Copied in before each showing.
    GameSettings values;
    std::string gameFolder;  // UTF-8; Config.ini is written there

    bool PreTranslateMessage(MSG& msg) override;

  protected:
    bool OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnOK() override {}
    // The template's face has no Hangul and is often missing: a face with Hangul stands in.
    std::wstring TemplateFace(const std::wstring& named) const override;

  private:
    void SetFonts();
    void FillResolutions();
    void FillList(int id, const std::vector<const wchar_t*>& names, int selected);
    int Selected(int id) const;
    void Confirm();
    void RestoreDefaults();

    std::vector<Resolution> resolutions_;
    FontHandle groupFont_;
    FontHandle labelFont_;
    IconHandle icon_;
};

}  // namespace svt
