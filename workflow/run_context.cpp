#include "workflow/run_context.h"

#include "workflow/game_launch.h"
#include "workflow/list_check.h"

namespace svt {

RunContext::RunContext(PatchWindow& window, const TicketParams& ticket, PatchRunSetup setup)
    : window(window),
      ticket(ticket),
      setup(std::move(setup)),
      ownLog(this->setup.logFolder.empty() ? nullptr
                                           : std::make_unique<RunLog>(this->setup.logFolder)),
      log(ownLog ? *ownLog : RunLog::Process()) {
    if (!this->setup.startGame) this->setup.startGame = StartGameExecutable;
}

void RunContext::RequestClose() {
    closeAllowed = true;
    PostMessageW(window.Handle(), WM_CLOSE, 0, 0);
}

void RunContext::CloseWithoutLaunch() {
    gameReady = false;
    RequestClose();
}

void RunContext::FailRun(int message) { FailRunWith(messages[message]); }

void RunContext::FailRunWith(const std::string& text) {
    log.Line("run failed: " + text);
    runEnded = true;
    Tell(text);
    CloseWithoutLaunch();
}

bool RunContext::HoldWhileFetching(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!fetch && !listCheck) return false;
    held.push_back({message, wParam, lParam});
    return true;
}

void RunContext::ReleaseHeldMessages() {
    for (const HeldMessage& kept : held)
        PostMessageW(window.Handle(), kept.message, kept.wParam, kept.lParam);
    held.clear();
}

bool RunContext::CancelFetch() {
    if (listCheck) {
        listCheck->Stop();
        return true;
    }
    if (!fetch) return false;
    fetch->Cancel();
    return true;
}

}  // namespace svt
