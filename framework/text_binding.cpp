/*
 * Keeps pairs of control ids and string pointers and copies all of them in one direction at a
 * time: members are widened for the controls, and control text comes back as UTF-8 through
 * WindowText.
 */
#include "framework/text_binding.h"

#include "framework/text.h"

namespace svt {

void TextBindings::Bind(int controlId, std::string& member) {
    bindings_.push_back({controlId, &member});
}

bool TextBindings::Transfer(HWND dialog, bool toControls) const {
    bool complete = true;
    for (const Binding& binding : bindings_) {
        HWND control = GetDlgItem(dialog, binding.controlId);
        if (!control) {
            complete = false;
            continue;
        }
        if (toControls)
            SetWindowTextW(control, Widen(*binding.member).c_str());
        else
            *binding.member = WindowText(control);
    }
    return complete;
}

std::string WindowText(HWND hwnd) {
    const int length = GetWindowTextLengthW(hwnd);
    if (length <= 0) return {};
    // One extra character for the terminator that GetWindowTextW writes; the string is then cut to
    // the count actually copied, which can be less than the length reported.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
    return Narrow(text);
}

}  // namespace svt
