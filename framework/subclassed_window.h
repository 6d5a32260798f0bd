// A C++ object attached to an existing window, usually a dialog's control, that sees the
// window's messages before its own window procedure does.
//
// Derived classes override HandleMessage for the window's own messages (calling DefaultProc for
// the original behaviour), OnReflectedMessage for what the parent dialog receives about the
// control (WM_DRAWITEM, WM_CTLCOLOR*, WM_COMMAND notifications, ...), and PreTranslateMessage
// to look at queued messages before a modal dialog's loop dispatches them.
#pragma once

#include <windows.h>

namespace svt {

class SubclassedWindow {
  public:
    SubclassedWindow() = default;
    virtual ~SubclassedWindow();
    SubclassedWindow(const SubclassedWindow&) = delete;
    SubclassedWindow& operator=(const SubclassedWindow&) = delete;

    // Attaches to `hwnd`: PreSubclassWindow runs first, with Hwnd() already set. Fails when
    // already attached or the window does not exist.
    bool Attach(HWND hwnd);
    // Gives the window its own procedure back. Happens by itself when the window is destroyed.
    void Detach();

    HWND Hwnd() const { return hwnd_; }

    // The object attached to `hwnd`, or null.
    static SubclassedWindow* FromHandle(HWND hwnd);

    // A queued message for this window (or one of its children), before dispatch. True
    // consumes it. The message may be changed in place.
    virtual bool PreTranslateMessage(MSG& msg) { return false; }

    // A message the parent dialog received about this control. True means handled, with
    // `result` as the parent's answer.
    virtual bool OnReflectedMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        return false;
    }

  protected:
    // Last chance to adjust the window (its style, say) before messages arrive here.
    virtual void PreSubclassWindow() {}

    // The window's own messages. True means handled, with `result`.
    virtual bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        return false;
    }

    // The window's original processing; only valid while inside HandleMessage.
    LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);

  private:
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR data);

    HWND hwnd_ = nullptr;
};

}  // namespace svt
