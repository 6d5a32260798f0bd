/*
 * Checks that DeliverPendingMessages dispatches the messages queued on this thread to their window
 * procedures and leaves a posted quit request in the queue for the caller to see afterwards.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "framework/pending_messages.h"

namespace svt {
namespace {

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Filled by RecordingProc with only WM_APP and above, so the messages Windows sends while the
// window is created are never counted.
std::vector<Received> received;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_APP) received.push_back({message, wParam, lParam});
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(DeliverPendingMessagesTest, SendsEachToItsWindowAndKeepsAQuitRequest) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"SvtRecordingWindow";
    ASSERT_NE(RegisterClassW(&wc), 0);
    // HWND_MESSAGE makes a message-only window: it is never shown, yet it receives the messages
    // posted to it.
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);

    PostMessageW(window, WM_APP + 1, 10, 20);
    PostMessageW(window, WM_APP + 2, 30, 40);
    // PostQuitMessage only sets a quit request on the thread; after delivery it must still come
    // out of PeekMessageW as WM_QUIT with wParam 7.
    PostQuitMessage(7);
    DeliverPendingMessages();

    // Exactly two entries, in posting order, so nothing was dropped or delivered twice.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, WM_APP + 1u);
    EXPECT_EQ(received[0].wParam, 10u);
    EXPECT_EQ(received[1].lParam, 40);
    MSG quit;
    ASSERT_TRUE(PeekMessageW(&quit, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(quit.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(quit.wParam, 7u);
    DestroyWindow(window);
}

}  // namespace
}  // namespace svt
