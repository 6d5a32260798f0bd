#include "launch/single_instance.h"

namespace svt {

SingleInstanceMutex::SingleInstanceMutex(const wchar_t* name) {
    KernelHandle existing(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name));
    if (existing) {
        anotherInstance_ = true;
        return;
    }
    mutex_.reset(CreateMutexW(nullptr, FALSE, name));
    // Two patchers started at the same moment can both miss the open; the one whose create
    // finds the mutex already there (or may not touch it) is the second.
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED) {
        mutex_.reset();
        anotherInstance_ = true;
    }
}

}  // namespace svt
