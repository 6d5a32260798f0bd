/*
 * Carries out the shared run state's own behaviour: ending the log, counting nested boxes, the
 * closing sequence, failing a run and holding step messages back during a fetch. The work that
 * follows a box, a close or a held message is posted to the window rather than called, so each
 * next step starts from the message loop and never inside the code that triggered it. Modal depth,
 * the waiting flags and the held list are plain members read and changed by the window's handlers.
 */
#include "workflow/run_context.h"

#include "framework/process_memory.h"
#include "workflow/game_launch.h"
#include "workflow/list_check.h"

namespace svt {

// The log refers to ownLog when a log folder is given and to the process's shared log otherwise.
// This relies on ownLog being declared before log. It reads this->setup because the parameter was
// already moved from.
RunContext::RunContext(PatchWindow& window, const TicketParams& ticket, PatchRunSetup setup)
    : window(window),
      ticket(ticket),
      setup(std::move(setup)),
      ownLog(this->setup.logFolder.empty() ? nullptr
                                           : std::make_unique<RunLog>(this->setup.logFolder)),
      log(ownLog ? *ownLog : RunLog::Process()) {
    // A setup without a starter gets the default one that starts the executable.
    if (!this->setup.startGame) this->setup.startGame = StartGameExecutable;
}

void RunContext::LogRunEnd() {
    // One line for support and the benchmarks: how much memory the whole run took at most.
    log.Line("run end: peak working set " + std::to_string(PeakWorkingSetBytes() / 1024) + " KB");
}

void RunContext::ExitProcessNow(int code) {
    log.Line("the process ends with exit code " + std::to_string(code));
    LogRunEnd();
    window.ExitNow(code);
}

int RunContext::Ask(const std::string& text, UINT type) {
    // A finished run lets go of the keep-awake before the box, which may stay open indefinitely.
    if (runEnded) keepAwake.Release();
    BeginModal();
    const int answer = window.Ask(text, type);
    EndModal();
    return answer;
}

void RunContext::EndModal() {
    // Only the outermost box resumes the run: with two boxes, closing one takes the depth from 2
    // to 1 and posts nothing; closing the other posts STEP_RESUME. The check on zero ignores an
    // unmatched close.
    if (modalDepth > 0 && --modalDepth == 0)
        PostMessageW(window.Handle(), WM_PATCH_STEP, STEP_RESUME, 0);
}

// Each branch clears its flag before posting, so the handler's repeated request moves on. With
// both flags set, the first call posts the game-executable message, the second the user check, and
// the third WM_CLOSE.
void RunContext::RequestClose() {
    closeAllowed = true;
    // A close that starts the game fetches the executable that was asked for first; that
    // handler requests the close again.
    if (gameReady && !runEnded && !closed && gameExecutableWaiting) {
        gameExecutableWaiting = false;
        PostMessageW(window.Handle(), WM_GAME_EXECUTABLE, 0, 0);
        return;
    }
    // Likewise the player's file check that waited for the run.
    if (gameReady && !runEnded && !closed && userCheckWaiting) {
        userCheckWaiting = false;
        closeAfterUserCheck = true;
        PostMessageW(window.Handle(), WM_PATCH_STEP, STEP_USER_CHECK, 0);
        return;
    }
    PostMessageW(window.Handle(), WM_CLOSE, 0, 0);
}

// With gameReady cleared, neither waiting branch applies and the close is posted at once.
void RunContext::CloseWithoutLaunch() {
    gameReady = false;
    RequestClose();
}

void RunContext::FailRun(int message) { FailRunWith(messages[message]); }

// runEnded is set before Tell, so the box releases the keep-awake.
void RunContext::FailRunWith(const std::string& text) {
    log.Line("run failed: " + text);
    runEnded = true;
    Tell(text);
    CloseWithoutLaunch();
}

// With no fetch or list check outstanding, the caller handles the message now.
bool RunContext::HoldWhileFetching(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!fetch && !listCheck) return false;
    held.push_back({message, wParam, lParam});
    return true;
}

// The messages are posted again in the order they were held, then the list is emptied.
void RunContext::ReleaseHeldMessages() {
    for (const HeldMessage& kept : held)
        PostMessageW(window.Handle(), kept.message, kept.wParam, kept.lParam);
    held.clear();
}

// A list check is stopped in preference to a fetch when both are set.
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
