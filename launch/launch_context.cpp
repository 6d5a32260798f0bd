/*
 * Keeps one process-wide ticket in a function-local static, replaced by SetLaunchTicket and read
 * by reference.
 */
#include "launch/launch_context.h"

#include <utility>

namespace svt {

namespace {
TicketParams& Stored() {
    static TicketParams params;
    return params;
}
}  // namespace

void SetLaunchTicket(TicketParams params) { Stored() = std::move(params); }

const TicketParams& LaunchTicket() { return Stored(); }

}  // namespace svt
