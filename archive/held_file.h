// A file that another program (the running game, a virus scanner) holds open while an entry is
// to replace it: such a hold usually ends within moments, so the replace is tried again for a
// few seconds before the file is reported held.
#pragma once

#include <functional>
#include <string>

#include "archive/zip_reader.h"

namespace svt {

// Whether a replace of `target` that failed with `error` failed because another program has the
// file open. Windows refuses a rename over an open file as "access denied", as it refuses one for
// want of rights: an open without sharing tells the two apart.
bool IsHeldByAnother(const std::wstring& target, unsigned long error);

// Calls `attempt` until it succeeds or `target` stops being held, pausing a little longer each
// time, a few seconds in all. Each pause ends early when `giveUp` says so. True once `attempt`
// succeeded; otherwise the thread's last error is the one of the last attempt.
bool RetryWhileHeld(const std::wstring& target, const std::function<bool()>& attempt,
                    const GiveUp& giveUp);

}  // namespace svt
