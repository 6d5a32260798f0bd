// The accepted launch ticket, available to the whole program once start-up has checked it.
#pragma once

#include "launch/launch_ticket.h"

namespace svt {

// Set by the application start-up right after the ticket is accepted.
void SetLaunchTicket(TicketParams params);

// The accepted ticket; empty parameters before start-up has set it.
const TicketParams& LaunchTicket();

}  // namespace svt
