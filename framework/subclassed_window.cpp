/*
 * Attaches an object to an existing window through comctl32's SetWindowSubclass. The object
 * pointer is stored twice: as the subclass reference data, which SubclassProc uses to route each
 * message to HandleMessage, and as a window property, which FromHandle uses to find it. Messages
 * left unhandled go on to the original procedure. WM_NCDESTROY and the destructor both detach.
 */
#include "framework/subclassed_window.h"

#include <commctrl.h>

namespace svt {

namespace {
constexpr UINT_PTR kSubclassId = 0x5356;  // one subclass of ours per window
constexpr wchar_t kObjectProperty[] = L"svt.SubclassedWindow";
}  // namespace

SubclassedWindow::~SubclassedWindow() { Detach(); }

bool SubclassedWindow::Attach(HWND hwnd) {
    // Refuses a second attach, a window that does not exist, and a window already claimed by
    // another object's property.
    if (hwnd_ || !IsWindow(hwnd) || FromHandle(hwnd)) return false;
    hwnd_ = hwnd;
    // Runs before the subclass is installed; if SetWindowSubclass fails, hwnd_ is cleared again.
    PreSubclassWindow();
    if (!SetWindowSubclass(hwnd, &SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this))) {
        hwnd_ = nullptr;
        return false;
    }
    // The property is set only once the subclass is in place, so FromHandle never finds a
    // half-attached object.
    SetPropW(hwnd, kObjectProperty, this);
    return true;
}

void SubclassedWindow::Detach() {
    if (!hwnd_) return;
    RemovePropW(hwnd_, kObjectProperty);
    RemoveWindowSubclass(hwnd_, &SubclassProc, kSubclassId);
    hwnd_ = nullptr;
}

SubclassedWindow* SubclassedWindow::FromHandle(HWND hwnd) {
    return hwnd ? static_cast<SubclassedWindow*>(GetPropW(hwnd, kObjectProperty)) : nullptr;
}

LRESULT SubclassedWindow::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefSubclassProc(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK SubclassedWindow::SubclassProc(HWND hwnd, UINT message, WPARAM wParam,
                                                LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<SubclassedWindow*>(data);
    LRESULT result = 0;
    const bool handled = self->HandleMessage(message, wParam, lParam, result);
    // HandleMessage still sees WM_NCDESTROY first, but its result is not used.
    if (message == WM_NCDESTROY) {
        // The window is going: the object lets go of it, and the original procedure still
        // gets its last message.
        self->Detach();
        return DefSubclassProc(hwnd, message, wParam, lParam);
    }
    return handled ? result : DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace svt
