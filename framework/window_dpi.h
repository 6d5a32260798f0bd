// The density a window is drawn at. A program that has not declared itself aware of it, or a
// system without the query, gets 96: its windows are then scaled by the system, not by us.
#pragma once

#include <windows.h>

namespace svt {

UINT WindowDpi(HWND window);

}  // namespace svt
