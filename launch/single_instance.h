// The named mutex that keeps a second patcher from running while one runs.
#pragma once

#include "framework/unique_handle.h"

namespace svt {

inline constexpr wchar_t kSingleInstanceMutexName[] = L"Patcher";

class SingleInstanceMutex {
  public:
    // Opens the mutex `name`; when it exists another instance runs. Otherwise creates it (not
    // owned) and holds it until destruction.
    explicit SingleInstanceMutex(const wchar_t* name);

    bool AnotherInstanceRuns() const { return anotherInstance_; }

    // Lets go of the mutex now rather than at destruction.
    void Release() { mutex_.reset(); }

  private:
    KernelHandle mutex_;
    bool anotherInstance_ = false;
};

}  // namespace svt
