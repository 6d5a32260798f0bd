// RAII owner for WinINet handles: sessions, connections, requests, open files and listings.
#pragma once

#include <windows.h>
#include <wininet.h>

#include "framework/unique_handle.h"

namespace svt {

struct InetHandleTraits {
    using Handle = HINTERNET;
    static Handle Invalid() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { InternetCloseHandle(h); }
};
using InetHandle = UniqueHandle<InetHandleTraits>;

}  // namespace svt
