// patcher.exe: the Sorvanta patcher and launcher.
#include <windows.h>

#include "app/startup_ticket.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    svt::TicketParams ticket;
    if (!svt::AcceptLaunchTicket(ticket)) return 0;
    return 0;
}
