// Pre-translation for modal dialogs: queued messages are offered to our window objects before
// the system's dialog loop dispatches them.
//
// The system's modal loop (DialogBoxParam, and message boxes) passes every message through the
// thread's WH_MSGFILTER hook with the code MSGF_DIALOGBOX. While a PreTranslateScope exists on
// a thread, that hook walks from the message's window up to its dialog: each attached
// SubclassedWindow, then the Dialog, may consume the message or change it in place.
#pragma once

#include <windows.h>

namespace svt {

// Installs the hook for the thread (scopes nest; the last one removes it).
class PreTranslateScope {
  public:
    PreTranslateScope();
    ~PreTranslateScope();
    PreTranslateScope(const PreTranslateScope&) = delete;
    PreTranslateScope& operator=(const PreTranslateScope&) = delete;
};

// Offers `msg` to the objects of its window and their dialog; true when one consumed it.
bool PreTranslate(MSG& msg);

}  // namespace svt
