// The patcher started for real under Wine with launch tickets.
#include <gtest/gtest.h>

#include "tests/support/test_support.h"
#include "framework/text.h"
#include "ticket_vectors.h"

namespace svt::test {
namespace {

using namespace std::chrono_literals;

std::wstring PatcherExe() { return BuildPath(L"app\\patcher.exe"); }

// Starts the patcher with `argument`, expects a message box, returns its text after pressing OK.
std::string RefusalMessage(const std::wstring& argument) {
    ChildProcess patcher(PatcherExe(), argument);
    EXPECT_TRUE(patcher.started());
    HWND box = WaitForWindow(patcher.id(), L"#32770", 20s);
    if (!box) return "<no message box>";
    const std::string text = MessageBoxText(box);
    PressButton(box, IDOK);
    EXPECT_EQ(patcher.Wait(20s), 0u);
    return text;
}

TEST(TicketProcessTest, UnknownChannelShowsTagAndSentenceThenEnds) {
    EXPECT_EQ(RefusalMessage(Widen(kTicketVectors[4].argument)),
              "@kep케프넷, 로비, 펠로릭, 벡소르 유저가 아닙니다.");
}

TEST(TicketProcessTest, UndecryptableTicketShowsInvalidLaunch) {
    EXPECT_EQ(RefusalMessage(L"S00112233/77"), "잘못된 실행입니다");
}

TEST(TicketProcessTest, MissingTicketShowsInvalidLaunch) {
    EXPECT_EQ(RefusalMessage(L""), "잘못된 실행입니다");
}

}  // namespace
}  // namespace svt::test
