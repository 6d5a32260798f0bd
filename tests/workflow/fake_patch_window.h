// A patch window for tests: a message-only window that hands the run its messages as the main
// window does, records what the run shows, and answers its questions from a script.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "workflow/patch_run.h"
#include "workflow/patch_window.h"

namespace svt::test {

class FakePatchWindow : public PatchWindow {
  public:
    enum class End { kNone, kQuit, kExit, kClosed };

    struct Question {
        std::string text;
        UINT type;
    };

    FakePatchWindow();
    ~FakePatchWindow() override;
    FakePatchWindow(const FakePatchWindow&) = delete;
    FakePatchWindow& operator=(const FakePatchWindow&) = delete;

    void Attach(PatchRun& run) { run_ = &run; }

    // --- What the run does to its window ---
    HWND Handle() const override { return hwnd_; }
    void ShowTexts(const DisplayTexts& texts) override;
    void ShowBar(int id, const BarState& bar) override;
    void EnableButton(int id, bool enable) override { buttons[id] = enable; }
    void SetAutoStartSwitch(bool on) override { autoStartSwitch = on; }
    // Lets queued messages through first, as a message box's own loop does.
    int Ask(const std::string& text, UINT type) override;
    void DeliverPendingMessages() override;
    void QuitRun() override { Finish(End::kQuit); }
    void ExitNow(int code) override;
    void FinishClose() override { Finish(End::kClosed); }

    // --- The script ---
    // Answers a question; by default OK, and "yes" to a yes/no question.
    std::function<int(const Question&)> answer;
    // The player answers before the box's loop lets anything queued through.
    bool answerAtOnce = false;
    // Runs at the start of every delivery of pending messages (extraction, self-update).
    std::function<void()> onDeliver;
    // Runs before the run sees a transfer notification.
    std::function<void(WPARAM code)> onTransfer;
    // Runs after the run has taken an applier's notification.
    std::function<void(WPARAM code)> onApply;
    // Receives the messages the run does not take (a test's own probes).
    std::function<void(UINT message)> onOther;

    // A click on a button of the main window, queued like the real one.
    void Press(int id);
    // Pumps the thread's messages until `done` holds or the run has ended; false when the
    // bound (which only keeps a broken build from hanging) is reached first.
    bool RunUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds bound = std::chrono::seconds(30));
    bool RunUntilEnd(std::chrono::milliseconds bound = std::chrono::seconds(30));
    // The same, asking `done` after each message: the case acts right after the handler that
    // made it hold, before anything that handler posted.
    bool StepUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds bound = std::chrono::seconds(30));
    // Handles every message queued now.
    void PumpQueued();

    // --- What was recorded ---
    DisplayTexts texts;
    std::vector<std::string> statuses;  // every status text shown, repeats folded
    std::vector<std::string> counters;  // every counter text shown, repeats folded
    std::map<int, BarState> bars;
    // Every bar shown, with the status text shown at the time.
    struct ShownBar {
        int id;
        BarState bar;
        std::string status;
    };
    std::vector<ShownBar> barsShown;
    std::map<int, bool> buttons;
    bool autoStartSwitch = false;
    std::vector<Question> questions;
    End end = End::kNone;
    int exitCode = -1;

    bool ShowedStatus(const std::string& status) const;
    bool Asked(const std::string& text) const;
    bool ButtonEnabled(int id) const;

  private:
    static LRESULT CALLBACK Procedure(HWND, UINT, WPARAM, LPARAM);
    void Route(UINT message, WPARAM wParam, LPARAM lParam);
    void Command(int id);
    void Finish(End how);
    bool PumpUntil(const std::function<bool()>& pump, const std::function<bool()>& done,
                   std::chrono::milliseconds bound);

    HWND hwnd_ = nullptr;
    PatchRun* run_ = nullptr;
};

}  // namespace svt::test
