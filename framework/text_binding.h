// Text exchange between string members and dialog controls: a list of (control id, member)
// pairs moved in either direction at once.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace svt {

class TextBindings {
  public:
    // `member` (UTF-8) must outlive the bindings.
    void Bind(int controlId, std::string& member);

    // Writes every member into its control (toControls) or reads every control into its
    // member. False when a bound control does not exist in `dialog`; the others still move.
    bool Transfer(HWND dialog, bool toControls) const;

  private:
    struct Binding {
        int controlId;
        std::string* member;
    };
    std::vector<Binding> bindings_;
};

// A window's text as UTF-8, of any length.
std::string WindowText(HWND hwnd);

}  // namespace svt
