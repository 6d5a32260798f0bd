/*
 * One WH_MSGFILTER hook per thread, counted by t_scopes, serves every nested PreTranslateScope.
 */
#include "framework/pretranslate.h"

#include "framework/dialog.h"
#include "framework/subclassed_window.h"

namespace svt {

namespace {

thread_local HHOOK t_hook = nullptr;
thread_local int t_scopes = 0;

LRESULT CALLBACK MessageFilter(int code, WPARAM wParam, LPARAM lParam) {
    // Returning nonzero tells the modal loop the message was handled; other codes and unconsumed
    // messages pass to the next hook.
    if (code == MSGF_DIALOGBOX && lParam && PreTranslate(*reinterpret_cast<MSG*>(lParam))) return 1;
    return CallNextHookEx(t_hook, code, wParam, lParam);
}

bool IsChild(HWND hwnd) { return (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) != 0; }

}  // namespace

PreTranslateScope::PreTranslateScope() {
    if (t_scopes++ == 0)
        t_hook = SetWindowsHookExW(WH_MSGFILTER, &MessageFilter, nullptr, GetCurrentThreadId());
}

PreTranslateScope::~PreTranslateScope() {
    if (--t_scopes == 0 && t_hook) {
        UnhookWindowsHookEx(t_hook);
        t_hook = nullptr;
    }
}

bool PreTranslate(MSG& msg) {
    // The walk ends at the first Dialog, whose answer is final, or at a top-level window, so owner
    // windows never see the message.
    for (HWND hwnd = msg.hwnd; hwnd; hwnd = GetParent(hwnd)) {
        if (SubclassedWindow* window = SubclassedWindow::FromHandle(hwnd))
            if (window->PreTranslateMessage(msg)) return true;
        if (Dialog* dialog = Dialog::FromHandle(hwnd)) return dialog->PreTranslateMessage(msg);
        if (!IsChild(hwnd)) break;
    }
    return false;
}

}  // namespace svt
