// Outcome of reading the update manifest.
#pragma once

namespace svt {

enum PlanState : int {
    PLAN_NONE = 0,     // the manifest has not been read
    PLAN_PATCH = 2,    // older than the server and patchable; the plan holds the archives
    PLAN_INVALID = 3,  // server version out of range, or the client is newer than the server
    PLAN_LATEST = 4,   // the client is the server's version
    PLAN_TOO_OLD = 5,  // too old to patch: the client must be reinstalled
};

}  // namespace svt
