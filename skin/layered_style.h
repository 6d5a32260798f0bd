// The layered window style, which lets a window's key-colour pixels show what is behind it.
#pragma once

#include <windows.h>

namespace svt {

// Gives the window the layered extended style; its other extended styles stay as they are.
void SetLayeredStyle(HWND hwnd);

}  // namespace svt
