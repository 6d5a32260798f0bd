/*
 * Initialises OLE while the object lives, uninitialising only after a successful start.
 */
#include "framework/control_hosting.h"

#include <windows.h>
#include <ole2.h>

namespace svt {

ControlHosting::ControlHosting() : ok_(SUCCEEDED(OleInitialize(nullptr))) {}

ControlHosting::~ControlHosting() {
    if (ok_) OleUninitialize();
}

}  // namespace svt
