// Writing a whole buffer to a file handle.
#pragma once

#include <windows.h>

namespace svt {

// False when the file takes fewer bytes than given (a full disk, for instance).
inline bool WriteAll(HANDLE file, const void* data, DWORD size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(file, bytes, size, &written, nullptr) || written == 0) return false;
        bytes += written;
        size -= written;
    }
    return true;
}

}  // namespace svt
