// Modal dialogs from a template: message routing, the ways a dialog ends, text exchange,
// attached controls and pre-translation. Real windows on the test display.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "framework/dialog.h"
#include "framework/subclassed_window.h"
#include "framework/text.h"
#include "framework/text_binding.h"
#include "framework_test_ids.h"

namespace svt {
namespace {

// Messages the main window posts to itself and receives from transfer workers.
constexpr UINT kPatchConnect = 0x402;
// Both constants sit above WM_USER, so ScriptedDialog::HandleMessage records them.
constexpr UINT kPatchStep = 0x403;
constexpr UINT kTransferNotify = 0x801;
// Test-only: ends the dialog with wParam as its result.
constexpr UINT kEndWith = WM_APP + 100;
// Test-only: ends the dialog with 99 after passing itself round the queue wParam more times,
// so that whatever the dialog manager posts in the meantime comes first.
constexpr UINT kEndLater = WM_APP + 101;
// Differs from IDOK, IDCANCEL and the other results used here, so a result of 99 proves that
// nothing ended the dialog earlier.
constexpr INT_PTR kEndedLater = 99;

// A dialog whose behaviour each test scripts.
class ScriptedDialog : public Dialog {
  public:
    // The nested-dialog test passes the outer dialog's window as parent; the others pass none.
    explicit ScriptedDialog(HWND parent = nullptr) : Dialog(IDD_TEST_DIALOG, parent) {}

    std::function<void(ScriptedDialog&)> onInit;
    std::function<void(ScriptedDialog&, UINT, WPARAM)> onPrivate;  // WM_USER and above
    // Optional; when it is unset, PreTranslateMessage answers false and the message carries on as
    // usual.
    std::function<bool(MSG&)> preTranslate;
    // Private messages in the order they arrived.
    std::vector<UINT> privateMessages;

    bool PreTranslateMessage(MSG& msg) override { return preTranslate && preTranslate(msg); }
    using Dialog::ReflectToControl;

  protected:
    // The base runs first so bound texts and controls are in place before onInit looks at them.
    // Returning true keeps the system's default initial focus.
    bool OnInitDialog() override {
        Dialog::OnInitDialog();
        if (onInit) onInit(*this);
        return true;
    }

    // Messages below WM_USER return false and fall through to the base dialog's handling. A
    // kEndLater with wParam 5 reposts itself as 4, 3, 2, 1 and 0, and ends with 99 on the sixth
    // pass.
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        if (message < WM_USER) return false;
        privateMessages.push_back(message);
        if (onPrivate) onPrivate(*this, message, wParam);
        if (message == kEndWith) EndDialog(static_cast<INT_PTR>(wParam));
        if (message == kEndLater) {
            if (wParam == 0)
                EndDialog(kEndedLater);
            else
                PostMessageW(Hwnd(), kEndLater, wParam - 1, 0);
        }
        // Every private message counts as handled, with result 0.
        result = 0;
        return true;
    }
};

void Post(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    PostMessageW(hwnd, message, wParam, lParam);
}

// All four are posted before the loop runs, so they must arrive first in, first out, and
// kEndWith's 42 becomes DoModal's result.
TEST(DialogTest, OwnMessagesReachTheDialogInTheOrderPosted) {
    ScriptedDialog dialog;
    dialog.onInit = [](ScriptedDialog& d) {
        Post(d.Hwnd(), kPatchConnect);
        Post(d.Hwnd(), kPatchStep, 1);
        Post(d.Hwnd(), kTransferNotify, 3);
        Post(d.Hwnd(), kEndWith, 42);
    };
    EXPECT_EQ(dialog.DoModal(), 42);
    EXPECT_EQ(dialog.privateMessages,
              (std::vector<UINT>{kPatchConnect, kPatchStep, kTransferNotify, kEndWith}));
    // DoModal leaves no stale handle once the window is gone.
    EXPECT_EQ(dialog.Hwnd(), nullptr);
}

TEST(DialogTest, MissingTemplateFailsWithoutAWindow) {
    class Missing : public Dialog {
      public:
        Missing() : Dialog(9999) {}
    } dialog;
    // No template has ID 9999, so DoModal returns -1 and never creates a window.
    EXPECT_EQ(dialog.DoModal(), -1);
}

// --- How a dialog ends --------------------------------------------------------------------

struct EndCase {
    const char* name;
    std::function<void(HWND dialog)> act;
    INT_PTR result;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class DialogEndTest : public testing::TestWithParam<EndCase> {};

// The action's message is queued ahead of the kEndLater chain. If the action ends the dialog, its
// result wins; otherwise the chain ends it with 99.
TEST_P(DialogEndTest, EndsWithTheResultOfItsCommand) {
    ScriptedDialog dialog;
    dialog.onInit = [](ScriptedDialog& d) {
        GetParam().act(d.Hwnd());
        Post(d.Hwnd(), kEndLater, 5);  // ends it only when the action did not
    };
    EXPECT_EQ(dialog.DoModal(), GetParam().result);
}

// Closing from the system menu or pressing Escape in the edit control must give IDCANCEL. Enter in
// the edit control or the OK button must give IDOK. Any other command leaves the chain to end the
// dialog.
INSTANTIATE_TEST_SUITE_P(
    Ways, DialogEndTest,
    testing::Values(
        EndCase{"SystemClose", [](HWND d) { Post(d, WM_SYSCOMMAND, SC_CLOSE); }, IDCANCEL},
        EndCase{"EscapeInAControl",
                [](HWND d) { Post(GetDlgItem(d, IDC_TEST_EDIT), WM_KEYDOWN, VK_ESCAPE); },
                IDCANCEL},
        EndCase{"EnterInAControl",
                [](HWND d) { Post(GetDlgItem(d, IDC_TEST_EDIT), WM_KEYDOWN, VK_RETURN); }, IDOK},
        EndCase{"OkButton",
                [](HWND d) {
                    Post(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(d, IDOK)));
                },
                IDOK},
        EndCase{"OtherCommandIsNotAnEnd",
                [](HWND d) { Post(d, WM_COMMAND, MAKEWPARAM(IDC_TEST_BUTTON, BN_CLICKED)); },
                kEndedLater}),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// --- Text exchange ------------------------------------------------------------------------

TEST(DialogTextTest, TextsGoToTheControlsAtInitAndComeBackOnOk) {
    // The non-ASCII text checks that the bound string reaches the control intact.
    std::string edit = "소르반타 패처";
    // An empty member must still be bound and filled in on OK.
    std::string label = "";
    ScriptedDialog dialog;
    dialog.BindText(IDC_TEST_EDIT, edit);
    dialog.BindText(IDC_TEST_LABEL, label);
    std::string shownAtInit;
    dialog.onInit = [&](ScriptedDialog& d) {
        shownAtInit = WindowText(d.Item(IDC_TEST_EDIT));
        // The controls change after init and before OK, so the members can only hold these values
        // if OK read the controls back.
        SetWindowTextW(d.Item(IDC_TEST_EDIT), L"새 값");
        SetWindowTextW(d.Item(IDC_TEST_LABEL), L"label");
        Post(d.Hwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shownAtInit, "소르반타 패처");
    EXPECT_EQ(edit, "새 값");
    EXPECT_EQ(label, "label");
}

TEST(DialogTextTest, CancelLeavesTheMembersAsTheyWere) {
    std::string edit = "before";
    ScriptedDialog dialog;
    dialog.BindText(IDC_TEST_EDIT, edit);
    dialog.onInit = [](ScriptedDialog& d) {
        SetWindowTextW(d.Item(IDC_TEST_EDIT), L"typed");
        // Closing from the system menu cancels, so the typed text must not reach the member.
        Post(d.Hwnd(), WM_SYSCOMMAND, SC_CLOSE);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(edit, "before");
}

TEST(DialogTextTest, ABindingToAMissingControlIsReportedAndKeepsOkFromEnding) {
    std::string present = "x", missing = "y";
    ScriptedDialog dialog;
    dialog.BindText(IDC_TEST_EDIT, present);
    // No control has ID 4242, so the exchange fails.
    dialog.BindText(4242, missing);
    bool exchanged = true;
    dialog.onInit = [&](ScriptedDialog& d) {
        // UpdateData(true) must report false because one binding has no control.
        exchanged = d.UpdateData(true);
        Post(d.Hwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
        // The failing exchange keeps OK from ending the dialog, so the chain ends it with 99.
        Post(d.Hwnd(), kEndLater, 5);
    };
    EXPECT_EQ(dialog.DoModal(), kEndedLater);
    EXPECT_FALSE(exchanged);
}

// --- Attached controls --------------------------------------------------------------------

// A button that draws itself: owner-drawn from the moment it is attached, answers its
// parent's colour query with its own brush, and turns double clicks into single presses.
class OwnerDrawnButton : public SubclassedWindow {
  public:
    // A stock brush, which the test does not need to free.
    HBRUSH brush = reinterpret_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    bool hwndKnownBeforeSubclass = false;
    int drawItems = 0;
    std::vector<UINT> mouseMessages;

    // Handles only the two messages the parent reflects here. It counts each draw request and
    // answers it with TRUE, and answers the colour query with its own brush.
    bool OnReflectedMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result) override {
        if (message == WM_DRAWITEM) {
            ++drawItems;
            result = TRUE;
            return true;
        }
        if (message == WM_CTLCOLORBTN) {
            result = reinterpret_cast<LRESULT>(brush);
            return true;
        }
        return false;
    }

    // Rewrites the message in place and returns false, so the changed message is still dispatched
    // and reaches the button as a press.
    bool PreTranslateMessage(MSG& msg) override {
        if (msg.message == WM_LBUTTONDBLCLK) msg.message = WM_LBUTTONDOWN;
        return false;
    }

  protected:
    void PreSubclassWindow() override {
        hwndKnownBeforeSubclass = Hwnd() != nullptr;
        const LONG_PTR style = GetWindowLongPtrW(Hwnd(), GWL_STYLE);
        // Clears the low five bits of the style and sets the owner-draw type. For example, a push
        // button's 0 becomes BS_OWNERDRAW.
        SetWindowLongPtrW(Hwnd(), GWL_STYLE, (style & ~LONG_PTR{0x1F}) | BS_OWNERDRAW);
    }

    // Records the presses and releases but returns false, so the button's usual handling still
    // runs.
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_LBUTTONUP)
            mouseMessages.push_back(message);
        return false;
    }
};

TEST(AttachedControlTest, IsAttachedAtInitDrawnThroughItsParentAndLetGoWithTheWindow) {
    OwnerDrawnButton button;
    ScriptedDialog dialog;
    dialog.BindControl(IDC_TEST_BUTTON, button);
    HWND attachedTo = nullptr;
    LONG_PTR styleAtInit = 0;
    LRESULT colourAnswer = 0;
    dialog.onInit = [&](ScriptedDialog& d) {
        // BindControl must have attached the button by the time onInit runs.
        attachedTo = button.Hwnd();
        styleAtInit = GetWindowLongPtrW(d.Item(IDC_TEST_BUTTON), GWL_STYLE);
        // Posted so that the redraw and the colour query happen from the running dialog loop,
        // after init.
        Post(d.Hwnd(), WM_APP + 1);
    };
    dialog.onPrivate = [&](ScriptedDialog& d, UINT message, WPARAM) {
        if (message != WM_APP + 1) return;
        HWND item = d.Item(IDC_TEST_BUTTON);
        // RDW_UPDATENOW paints at once, so the draw request reaches the button before the next
        // line.
        RedrawWindow(item, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        HDC dc = GetDC(item);
        // Sent to the dialog rather than the button, so the answer only matches if the dialog
        // passes the query on to the attached object.
        colourAnswer = SendMessageW(d.Hwnd(), WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc),
                                    reinterpret_cast<LPARAM>(item));
        ReleaseDC(item, dc);
        Post(d.Hwnd(), kEndWith, 1);
    };
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_TRUE(button.hwndKnownBeforeSubclass);
    EXPECT_NE(attachedTo, nullptr);
    EXPECT_EQ(styleAtInit & 0x1F, BS_OWNERDRAW);
    EXPECT_GE(button.drawItems, 1);
    EXPECT_EQ(colourAnswer, reinterpret_cast<LRESULT>(button.brush));
    // Once the dialog window is destroyed, the object must no longer hold its handle.
    EXPECT_EQ(button.Hwnd(), nullptr) << "still attached to a destroyed window";
}

TEST(AttachedControlTest, DoubleClickArrivesAsASecondPress) {
    OwnerDrawnButton button;
    ScriptedDialog dialog;
    dialog.BindControl(IDC_TEST_BUTTON, button);
    dialog.onInit = [](ScriptedDialog& d) {
        HWND item = d.Item(IDC_TEST_BUTTON);
        const LPARAM at = MAKELPARAM(5, 5);
        Post(item, WM_LBUTTONDOWN, MK_LBUTTON, at);
        Post(item, WM_LBUTTONUP, 0, at);
        // A double click arriving as a press means the button records two down/up pairs.
        Post(item, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        Post(item, WM_LBUTTONUP, 0, at);
        Post(d.Hwnd(), kEndWith, 1);
    };
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(button.mouseMessages,
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST(AttachedControlTest, ObjectGoneBeforeTheWindowGivesTheWindowItsProcedureBack) {
    ScriptedDialog dialog;
    std::string text;
    dialog.onInit = [&](ScriptedDialog& d) {
        {
            OwnerDrawnButton button;
            // A window takes one object, so the second Attach on the same handle must fail.
            ASSERT_TRUE(button.Attach(d.Item(IDC_TEST_BUTTON)));
            EXPECT_EQ(SubclassedWindow::FromHandle(d.Item(IDC_TEST_BUTTON)), &button);
            EXPECT_FALSE(OwnerDrawnButton().Attach(d.Item(IDC_TEST_BUTTON)))
                << "a window takes one object";
        }
        // Destroying the object must release the handle from the lookup.
        EXPECT_EQ(SubclassedWindow::FromHandle(d.Item(IDC_TEST_BUTTON)), nullptr);
        // Setting and reading the text works only if the window's own procedure came back when the
        // object went.
        SetWindowTextW(d.Item(IDC_TEST_BUTTON), L"still works");
        text = WindowText(d.Item(IDC_TEST_BUTTON));
        Post(d.Hwnd(), kEndWith, 1);
    };
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(text, "still works");
}

// --- Pre-translation ----------------------------------------------------------------------

TEST(PreTranslateTest, TheDialogCanConsumeAKeyBeforeTheDialogLoopActsOnIt) {
    ScriptedDialog dialog;
    int escapes = 0;
    // Consumes only Escape key-downs and counts each one it sees.
    dialog.preTranslate = [&](MSG& msg) {
        if (msg.message != WM_KEYDOWN || msg.wParam != VK_ESCAPE) return false;
        ++escapes;
        return true;
    };
    dialog.onInit = [](ScriptedDialog& d) {
        Post(d.Item(IDC_TEST_EDIT), WM_KEYDOWN, VK_ESCAPE);
        Post(d.Hwnd(), kEndLater, 5);
    };
    // The consumed Escape must not cancel, so only the chain can end the dialog, with 99.
    EXPECT_EQ(dialog.DoModal(), kEndedLater) << "Escape closed the dialog";
    EXPECT_EQ(escapes, 1);
}

TEST(PreTranslateTest, ANestedDialogGetsItsOwnMessagesAndItsOwnerGetsItsBackAfterwards) {
    ScriptedDialog outer;
    std::vector<UINT> outerSaw, innerSaw;
    HWND innerHwnd = nullptr;
    bool outerSawInnerMessage = false;
    // Records a message for the outer dialog only when it is addressed to the outer window, and
    // flags any message addressed to the inner window.
    outer.preTranslate = [&](MSG& msg) {
        if (innerHwnd && msg.hwnd == innerHwnd) outerSawInnerMessage = true;
        if (msg.message >= WM_APP && msg.hwnd == outer.Hwnd()) outerSaw.push_back(msg.message);
        return false;
    };
    outer.onInit = [](ScriptedDialog& d) { Post(d.Hwnd(), WM_APP + 1); };
    INT_PTR innerResult = 0;
    outer.onPrivate = [&](ScriptedDialog& d, UINT message, WPARAM) {
        if (message != WM_APP + 1) return;
        // The inner dialog runs its own modal loop inside the outer dialog's handler, with the
        // outer dialog as its parent.
        ScriptedDialog inner(d.Hwnd());
        inner.preTranslate = [&](MSG& msg) {
            if (msg.message >= WM_APP) innerSaw.push_back(msg.message);
            return false;
        };
        inner.onInit = [&](ScriptedDialog& i) {
            innerHwnd = i.Hwnd();
            Post(i.Hwnd(), WM_APP + 2);
            Post(i.Hwnd(), kEndWith, 3);
        };
        innerResult = inner.DoModal();
        // Posted only after the inner dialog has returned, so the outer loop must be running again
        // to deliver them.
        Post(d.Hwnd(), WM_APP + 4);
        Post(d.Hwnd(), kEndWith, 8);
    };
    EXPECT_EQ(outer.DoModal(), 8);
    EXPECT_EQ(innerResult, 3);
    EXPECT_EQ(innerSaw, (std::vector<UINT>{WM_APP + 2, kEndWith}));
    // No message for the inner window may pass through the outer dialog's pre-translation.
    EXPECT_FALSE(outerSawInnerMessage);
    EXPECT_EQ(outerSaw, (std::vector<UINT>{WM_APP + 1, WM_APP + 4, kEndWith}));
}

}  // namespace
}  // namespace svt
