/*
 * Runs a modal dialog whose window is tied to its Dialog object by a window property set at
 * WM_INITDIALOG. DialogProc finds the object, and Route offers each message to HandleMessage, then
 * to the object of the control the message concerns, then to the default WM_INITDIALOG and
 * WM_COMMAND handlers. The answer goes back directly or through DWLP_MSGRESULT, depending on the
 * message. Bound controls are attached on the first UpdateData, and bound texts move on every
 * UpdateData.
 */
#include "framework/dialog.h"

#include "framework/dialog_template.h"
#include "framework/pretranslate.h"
#include "framework/resource_data.h"
#include "framework/subclassed_window.h"

namespace svt {

namespace {

constexpr wchar_t kDialogProperty[] = L"svt.Dialog";

// Messages whose answer a dialog procedure returns itself; for all others it goes through
// DWLP_MSGRESULT.
bool AnswersDirectly(UINT message) {
    // For these messages the dialog manager uses the procedure's return value itself, such as a
    // brush or an item index, so a value in DWLP_MSGRESULT would be ignored.
    switch (message) {
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_QUERYDRAGICON:
        case WM_INITDIALOG:
            return true;
        default:
            return false;
    }
}

}  // namespace

Dialog::Dialog(int templateId, HWND parent) : templateId_(templateId), parent_(parent) {}

Dialog::~Dialog() {
    // Removing the property means FromHandle cannot reach a freed object through a window that
    // outlives it.
    if (hwnd_) RemovePropW(hwnd_, kDialogProperty);
}

INT_PTR Dialog::DoModal() {
    // Kept alive for the whole modal run.
    PreTranslateScope preTranslate;
    const std::span<const std::byte> dialogTemplate =
        ResourceBytes(nullptr, MAKEINTRESOURCEW(templateId_), RT_DIALOG);
    // When TemplateFace picks a different face, the template is copied with that face and created
    // from memory. If the copy comes back empty, for instance because the template is not extended
    // and named was empty, the resource is loaded by id instead.
    const std::wstring named = TemplateFontFace(dialogTemplate);
    if (const std::wstring face = TemplateFace(named); face != named) {
        const std::vector<std::byte> changed = WithTemplateFontFace(dialogTemplate, face);
        if (!changed.empty())
            return DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
                                           reinterpret_cast<const DLGTEMPLATE*>(changed.data()),
                                           parent_, &DialogProc, reinterpret_cast<LPARAM>(this));
    }
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId_), parent_,
                           &DialogProc, reinterpret_cast<LPARAM>(this));
}

void Dialog::EndDialog(INT_PTR result) {
    if (hwnd_) ::EndDialog(hwnd_, result);
}

void Dialog::BindControl(int id, SubclassedWindow& control) { controls_.push_back({id, &control}); }

void Dialog::BindText(int id, std::string& member) { texts_.Bind(id, member); }

bool Dialog::UpdateData(bool toControls) {
    if (!hwnd_) return false;
    // Attaching runs before the texts move, and both steps always run; the result is false if
    // either one fell short.
    const bool attached = AttachBoundControls();
    return texts_.Transfer(hwnd_, toControls) && attached;
}

bool Dialog::AttachBoundControls() {
    bool complete = true;
    for (const ControlBinding& binding : controls_) {
        // Controls already attached are skipped, so repeated UpdateData calls attach each control
        // only once.
        if (binding.control->Hwnd()) continue;
        HWND item = GetDlgItem(hwnd_, binding.id);
        if (!item || !binding.control->Attach(item)) complete = false;
    }
    return complete;
}

Dialog* Dialog::FromHandle(HWND hwnd) {
    return hwnd ? static_cast<Dialog*>(GetPropW(hwnd, kDialogProperty)) : nullptr;
}

bool Dialog::OnInitDialog() {
    UpdateData(true);
    return true;
}

bool Dialog::OnCommand(WORD id, WORD code, HWND control) {
    // Only BN_CLICKED codes are handled; a code of 1 from an accelerator falls through unhandled.
    if (code != BN_CLICKED) return false;
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

void Dialog::OnOK() {
    // The dialog stays open when the texts cannot be read back.
    if (UpdateData(false)) EndDialog(IDOK);
}

void Dialog::OnCancel() { EndDialog(IDCANCEL); }

HWND Dialog::ControlOfMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    switch (message) {
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            // Owner-draw menu items have no control window. WM_MEASUREITEM carries only the id, so
            // the window is looked up. A menu's WM_COMMAND has a zero lParam and yields null.
            return item->CtlType == ODT_MENU ? nullptr : item->hwndItem;
        }
        case WM_MEASUREITEM: {
            const auto* item = reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam);
            return item->CtlType == ODT_MENU ? nullptr : GetDlgItem(hwnd_, item->CtlID);
        }
        case WM_NOTIFY:
            return reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
        case WM_COMMAND:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_HSCROLL:
        case WM_VSCROLL:
            return reinterpret_cast<HWND>(lParam);
        default:
            return nullptr;
    }
}

bool Dialog::ReflectToControl(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    HWND control = ControlOfMessage(message, wParam, lParam);
    // Only windows that have a SubclassedWindow object receive the reflected message.
    SubclassedWindow* window = control ? SubclassedWindow::FromHandle(control) : nullptr;
    return window && window->OnReflectedMessage(message, wParam, lParam, result);
}

bool Dialog::Route(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // HandleMessage comes first, so a derived dialog can take a message before the control sees
    // it.
    if (HandleMessage(message, wParam, lParam, result)) return true;
    if (ReflectToControl(message, wParam, lParam, result)) return true;
    switch (message) {
        case WM_INITDIALOG:
            // TRUE lets the system set the focus to the first control.
            result = OnInitDialog() ? TRUE : FALSE;
            return true;
        case WM_COMMAND:
            return OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        default:
            return false;
    }
}

INT_PTR CALLBACK Dialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Dialog* self = FromHandle(hwnd);
    if (message == WM_INITDIALOG) {
        // The object pointer arrives as the lParam passed by DoModal. Messages sent before
        // WM_INITDIALOG find no property and return FALSE.
        self = reinterpret_cast<Dialog*>(lParam);
        self->hwnd_ = hwnd;
        SetPropW(hwnd, kDialogProperty, self);
    }
    if (!self) return FALSE;

    LRESULT result = 0;
    const bool handled = self->Route(message, wParam, lParam, result);
    // WM_NCDESTROY is the window's last message. The property and hwnd_ are cleared after routing,
    // so handlers still see the window, and later EndDialog and Item calls find null.
    if (message == WM_NCDESTROY) {
        RemovePropW(hwnd, kDialogProperty);
        self->hwnd_ = nullptr;
    }
    if (!handled) return FALSE;
    if (AnswersDirectly(message)) return static_cast<INT_PTR>(result);
    // For all other messages the answer goes through DWLP_MSGRESULT, and TRUE marks the message as
    // handled.
    SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
    return TRUE;
}

}  // namespace svt
