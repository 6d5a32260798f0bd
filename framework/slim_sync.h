// A lock and a condition for threads of one process, on the system's slim reader/writer lock and
// condition variable.
//
// std::mutex and std::condition_variable of this toolchain wait on kernel events; under Wine each
// wait and wake of those is a request to the wine server, which a pool that hands over thousands
// of small entries pays for several times per entry. These wait on addresses in the process.
#pragma once

#include <windows.h>

#include <mutex>

namespace svt {

// Exclusive only; usable with std::lock_guard and std::unique_lock.
class SlimMutex {
  public:
    SlimMutex() = default;
    SlimMutex(const SlimMutex&) = delete;
    SlimMutex& operator=(const SlimMutex&) = delete;

    void lock() { AcquireSRWLockExclusive(&lock_); }
    bool try_lock() { return TryAcquireSRWLockExclusive(&lock_) != 0; }
    void unlock() { ReleaseSRWLockExclusive(&lock_); }
    SRWLOCK* native() { return &lock_; }

  private:
    SRWLOCK lock_ = SRWLOCK_INIT;
};

class SlimCondition {
  public:
    SlimCondition() = default;
    SlimCondition(const SlimCondition&) = delete;
    SlimCondition& operator=(const SlimCondition&) = delete;

    // Waits, with `lock` held on entry and on return, until `ready()` is true.
    template <typename Ready>
    void wait(std::unique_lock<SlimMutex>& lock, Ready ready) {
        while (!ready()) {
            SleepConditionVariableSRW(&condition_, lock.mutex()->native(), INFINITE, 0);
        }
    }
    void notify_all() { WakeAllConditionVariable(&condition_); }

  private:
    CONDITION_VARIABLE condition_ = CONDITION_VARIABLE_INIT;
};

}  // namespace svt
