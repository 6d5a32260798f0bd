/*
 * Implements the test double for the patch window: a message-only window whose procedure hands the
 * run's own messages and button commands to the attached PatchRun, while the PatchWindow overrides
 * record texts, bars, buttons and questions into public fields for the test to inspect. Attach
 * must be called before any message is meant to reach the run; until then every message gets
 * default handling. The pump loops drain this thread's queue until a test predicate holds, the run
 * records an end through Finish, or the time bound passes. Once end leaves kNone, Route drops
 * every further message.
 */
#include "tests/workflow/fake_patch_window.h"

#include "framework/pending_messages.h"
#include "download/transfer_notify.h"

namespace svt::test {

namespace {

constexpr wchar_t kClassName[] = L"SvtFakePatchWindow";

void RegisterClassOnce(WNDPROC procedure) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc);  // fails harmlessly when already registered
}

}  // namespace

FakePatchWindow::FakePatchWindow() {
    RegisterClassOnce(&Procedure);
    // HWND_MESSAGE makes the window message-only: it is never shown, but messages posted to it
    // land on the creating thread's queue, which PumpQueued and PumpUntil drain.
    hwnd_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    // Lets the static Procedure find this object; messages sent during CreateWindowExW arrive
    // before it is stored, find null user data and get default handling.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

FakePatchWindow::~FakePatchWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
}

LRESULT CALLBACK FakePatchWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<FakePatchWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self || !self->run_) return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_PATCH_CONNECT:
        case WM_PATCH_STEP:
        case WM_TRANSFER_NOTIFY:
        case WM_APPLY_NOTIFY:
        case WM_GAME_EXECUTABLE:
        case WM_CLOSE:
        case WM_COMMAND:
            self->Route(message, wParam, lParam);
            return 0;
        default:
            // Unrouted messages at or above WM_APP, such as a test's probe, go to onOther; system
            // messages below WM_APP fall through to default handling.
            if (message >= WM_APP && self->onOther) {
                self->onOther(message);
                return 0;
            }
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// As the main window routes them; an ended window receives nothing more.
void FakePatchWindow::Route(UINT message, WPARAM wParam, LPARAM lParam) {
    if (end != End::kNone) return;
    switch (message) {
        case WM_PATCH_CONNECT:
            run_->OnConnect();
            break;
        case WM_PATCH_STEP:
            run_->OnStep(wParam);
            break;
        case WM_TRANSFER_NOTIFY:
            if (onTransfer) onTransfer(wParam);
            run_->OnTransferNotify(wParam, lParam);
            break;
        case WM_APPLY_NOTIFY:
            run_->OnApplyNotify(wParam, lParam);
            if (onApply) onApply(wParam);
            break;
        case WM_GAME_EXECUTABLE:
            run_->OnGameExecutable();
            break;
        case WM_CLOSE:
            run_->OnClose();
            break;
        case WM_COMMAND:
            // The control id sits in the low word, as Press packs it with MAKEWPARAM(id, 0).
            Command(LOWORD(wParam));
            break;
        default:
            break;
    }
}

void FakePatchWindow::Command(int id) {
    switch (id) {
        case kIdStart:
            run_->OnStartCommand();
            break;
        case kIdAutoStart:
            run_->OnAutoStartCommand();
            break;
        case kIdClose:
            run_->ConfirmClose();
            break;
        case kIdFileCheck:
            run_->OnFileCheckCommand();
            break;
        default:
            break;
    }
}

void FakePatchWindow::ShowTexts(const DisplayTexts& shown) {
    texts = shown;
    // Only consecutive repeats fold: showing A, A, B, A records A, B, A.
    if (statuses.empty() || statuses.back() != shown.status) statuses.push_back(shown.status);
    if (counters.empty() || counters.back() != shown.counter) counters.push_back(shown.counter);
}

int FakePatchWindow::Ask(const std::string& text, UINT type) {
    questions.push_back({text, type});
    // Queued handlers can run re-entrantly here, inside the run's own call to Ask, before the
    // answer is returned.
    if (!answerAtOnce) PumpQueued();
    if (answer) return answer(questions.back());
    // MB_TYPEMASK keeps only the button set: MB_YESNO | MB_ICONWARNING gives IDYES, while
    // MB_OKCANCEL gives IDOK.
    return (type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
}

void FakePatchWindow::DeliverPendingMessages() {
    if (onDeliver) onDeliver();
    svt::DeliverPendingMessages();
}

void FakePatchWindow::ExitNow(int code) {
    exitCode = code;
    Finish(End::kExit);
}

void FakePatchWindow::Finish(End how) {
    // The first ending wins: a QuitRun after ExitNow leaves end at kExit.
    if (end == End::kNone) end = how;
}

// Posted rather than sent, so the click is handled only when a pump reaches it, in order behind
// anything already queued.
void FakePatchWindow::Press(int id) { PostMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

void FakePatchWindow::PumpQueued() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool FakePatchWindow::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    return PumpUntil(
        [this] {
            // Drains everything and reports nothing more queued, so PumpUntil waits for new input
            // before the next pass.
            PumpQueued();
            return false;
        },
        done, bound);
}

bool FakePatchWindow::StepUntil(const std::function<bool()>& done,
                                std::chrono::milliseconds bound) {
    return PumpUntil(
        [] {
            MSG msg;
            // Handles a single message and reports more may follow, so done is checked after each
            // one without waiting.
            if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            return true;
        },
        done, bound);
}

// `pump` handles messages and says whether more may be queued.
bool FakePatchWindow::PumpUntil(const std::function<bool()>& pump,
                                const std::function<bool()>& done,
                                std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        const bool more = pump();
        // An ended run counts as success even when done is false; RunUntilEnd relies on this,
        // since its done never holds.
        if (end != End::kNone || done()) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The deadline is checked only after done, so even a zero bound pumps once and can still
        // return true.
        if (left.count() <= 0) return false;
        // With no handles, this sleeps until new input reaches the queue or the remaining time
        // runs out, then the loop pumps again.
        if (!more)
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left.count()),
                                      QS_ALLINPUT);
    }
}

bool FakePatchWindow::RunUntilEnd(std::chrono::milliseconds bound) {
    return RunUntil([] { return false; }, bound);
}

bool FakePatchWindow::ShowedStatus(const std::string& status) const {
    for (const std::string& shown : statuses)
        if (shown == status) return true;
    return false;
}

void FakePatchWindow::ShowBar(int id, const BarState& bar) {
    bars[id] = bar;
    // Pairs the bar with the status last shown, so a test can tell which phase drew it.
    barsShown.push_back({id, bar, texts.status});
}

bool FakePatchWindow::Asked(const std::string& text) const {
    for (const Question& question : questions)
        if (question.text.find(text) != std::string::npos) return true;
    return false;
}

bool FakePatchWindow::ButtonEnabled(int id) const {
    const auto it = buttons.find(id);
    // A button never passed to EnableButton counts as disabled.
    return it != buttons.end() && it->second;
}

}  // namespace svt::test
