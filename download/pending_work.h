// Work on a thread of its own that the window's thread waits for while it answers its messages:
// a whole-file fetch, or the sizes of the files to fetch.
#pragma once

#include <windows.h>

namespace svt {

class PendingWork {
  public:
    virtual ~PendingWork() = default;

    // Signalled once the work has ended for the caller: done, failed or cancelled.
    virtual HANDLE EndEvent() const = 0;
    // Also true for work that ended without an event (none could be made).
    virtual bool Ended() const = 0;
    virtual bool Cancelled() const = 0;
    // Ends the work for the caller at once unless it has ended already; a worker still waiting
    // on the network ends by itself later and changes nothing the caller sees.
    virtual void Cancel() = 0;
};

}  // namespace svt
