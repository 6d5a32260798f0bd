// A dialog run modally from a dialog template of the executable's resources.
//
// The dialog's messages arrive at HandleMessage first, where a derived class takes its own
// (WM_PAINT, its private WM_APP-range messages, ...). What it leaves goes to the controls that
// asked for their parent's messages (see SubclassedWindow::OnReflectedMessage), then to
// OnInitDialog and OnCommand. IDOK and IDCANCEL commands (Enter, Escape, the system close)
// end up in OnOK and OnCancel.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "framework/text_binding.h"

namespace svt {

class SubclassedWindow;

class Dialog {
  public:
    explicit Dialog(int templateId, HWND parent = nullptr);
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Creates the window from the template and runs it until EndDialog. Returns EndDialog's
    // value, or -1 when the window could not be created.
    INT_PTR DoModal();
    void EndDialog(INT_PTR result);

    // The owner of the window the next DoModal creates.
    void SetParent(HWND parent) { parent_ = parent; }

    // The window while it exists, else null.
    HWND Hwnd() const { return hwnd_; }
    HWND Item(int id) const { return hwnd_ ? GetDlgItem(hwnd_, id) : nullptr; }
    int TemplateId() const { return templateId_; }

    // Data exchange. A bound control is attached at the first UpdateData (the default
    // OnInitDialog runs one towards the controls); a bound text moves on every UpdateData.
    void BindControl(int id, SubclassedWindow& control);
    void BindText(int id, std::string& member);
    // Moves the bound texts into the controls (toControls) or back into the members. False
    // when a bound control is missing from the template.
    bool UpdateData(bool toControls);

    // The dialog object of `hwnd`, or null when it is not one of ours.
    static Dialog* FromHandle(HWND hwnd);

    // A queued message for the dialog or one of its controls, before the modal loop dispatches
    // it (after the control's own object has passed on it). True consumes it.
    virtual bool PreTranslateMessage(MSG& msg) { return false; }

  protected:
    // Runs when the window and its controls exist, before it is shown. The default attaches
    // the bound controls and moves the bound texts into them. True lets the system give the
    // focus to the first control.
    virtual bool OnInitDialog();
    // The face the window is made with, given the one its template names. A dialog whose face
    // may be missing on the system answers with another.
    virtual std::wstring TemplateFace(const std::wstring& named) const { return named; }
    // WM_COMMAND from a control, menu or accelerator. True when handled.
    virtual bool OnCommand(WORD id, WORD code, HWND control);
    // Reads the bound texts back and ends the dialog with IDOK.
    virtual void OnOK();
    // Ends the dialog with IDCANCEL.
    virtual void OnCancel();

    // The dialog's own messages. True means handled, with `result` as the answer (the framework
    // returns it the way the dialog manager expects for that message).
    virtual bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        return false;
    }

    // Passes a message about a control to the control's object, if it has one. Useful for a
    // HandleMessage that wants the control's answer first.
    bool ReflectToControl(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool Route(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    HWND ControlOfMessage(UINT message, WPARAM wParam, LPARAM lParam) const;
    bool AttachBoundControls();

    int templateId_;
    HWND parent_;
    HWND hwnd_ = nullptr;
    struct ControlBinding {
        int id;
        SubclassedWindow* control;
    };
    std::vector<ControlBinding> controls_;
    TextBindings texts_;
};

}  // namespace svt
