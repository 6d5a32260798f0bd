#include "workflow/keep_awake.h"

#include <windows.h>

namespace svt {

void KeepAwake::Want(bool wanted) {
    if (wanted == held_) return;
    // ES_CONTINUOUS alone clears what this thread asked for before.
    SetThreadExecutionState(wanted ? ES_CONTINUOUS | ES_SYSTEM_REQUIRED : ES_CONTINUOUS);
    held_ = wanted;
}

}  // namespace svt
