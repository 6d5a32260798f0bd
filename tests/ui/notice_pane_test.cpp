// The notice panel: the page of each channel is requested from a real server, and a panel
// whose browser cannot be created stays quiet.
#include <gtest/gtest.h>

#include <ole2.h>

#include <chrono>
#include <ostream>
#include <thread>

#include "framework/control_hosting.h"
#include "tests/ui/request_listener.h"
#include "ui/notice_pane.h"

namespace svt {
namespace {

using namespace std::chrono_literals;

struct ChannelCase {
    const char* name;
    bool home, rovi, pelorix, vexor;
    const char* page;
};

void PrintTo(const ChannelCase& c, std::ostream* os) { *os << c.name; }

TicketParams TicketOf(const ChannelCase& c) {
    TicketParams ticket;
    ticket.homeChannel = c.home;
    ticket.roviChannel = c.rovi;
    ticket.pelorixChannel = c.pelorix;
    ticket.vexorChannel = c.vexor;
    return ticket;
}

// A top-level window with a child panel, as the main window holds the notice panel.
class PanelWindow {
  public:
    PanelWindow() {
        frame_ = CreateWindowExW(0, L"Static", L"notice test", WS_POPUP | WS_VISIBLE, 10, 10, 300,
                                 200, nullptr, nullptr, nullptr, nullptr);
        panel_ = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 20, 20, 191, 95, frame_,
                                 nullptr, nullptr, nullptr);
    }
    ~PanelWindow() { DestroyWindow(frame_); }
    HWND panel() const { return panel_; }

  private:
    HWND frame_ = nullptr;
    HWND panel_ = nullptr;
};

// Delivers messages until `done` holds or the time is up.
template <typename Done>
bool PumpUntil(Done done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class NoticePageTest : public testing::TestWithParam<ChannelCase> {
  protected:
    ControlHosting ole_;
};

TEST_P(NoticePageTest, ChannelPageIsRequestedFromTheServer) {
    const ChannelCase& c = GetParam();
    EXPECT_STREQ(NoticePageName(TicketOf(c)), c.page);

    test::RequestListener server;
    ASSERT_FALSE(server.host().empty());
    PanelWindow window;
    CExplorerNotice notice;
    ASSERT_TRUE(notice.Create(window.panel()));
    const std::optional<ServerAddress> patchServer = ServerAddress::Parse(server.host());
    ASSERT_TRUE(patchServer.has_value());
    const std::string address = NoticeAddress(*patchServer, TicketOf(c));
    EXPECT_EQ(address, "http://" + server.host() + "/svtpatch/Notice/" + c.page);
    notice.ShowNoticePage(address);

    ASSERT_TRUE(PumpUntil([&] { return !server.paths().empty(); }, 20s));
    EXPECT_EQ(server.paths().front(), std::string("/svtpatch/Notice/") + c.page);
}

INSTANTIATE_TEST_SUITE_P(
    Channels, NoticePageTest,
    testing::Values(ChannelCase{"Home", true, false, false, false, "rolling3img.html"},
                    ChannelCase{"Rovi", false, true, false, false, "rolling3img_Rovi.html"},
                    ChannelCase{"Pelorix", false, false, true, false, "rolling3img_Pelorix.html"},
                    ChannelCase{"Vexor", false, false, false, true, "rolling3img_Vexor.html"},
                    // The first set flag decides; no flag at all means the home page.
                    ChannelCase{"RoviBeforeVexor", false, true, false, true,
                                "rolling3img_Rovi.html"},
                    ChannelCase{"NoFlag", false, false, false, false, "rolling3img.html"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NoticePaneTest, WithoutABrowserEveryCallIsQuiet) {
    ControlHosting ole;
    PanelWindow window;
    CExplorerNotice notice;
    // A class nobody registered stands for a system without the browser control.
    EXPECT_FALSE(notice.Create(window.panel(), L"{6A1C0F52-2E5B-4C6D-9E0F-3B7A5D1C8E24}"));
    notice.ShowNoticePage("127.0.0.1:1/svtpatch/Notice/rolling3img.html");
    notice.ApplyNoticePageStyle();
    EXPECT_TRUE(IsWindow(window.panel()));
}

// The page's window, the panel's only child, covers the panel after it grew to a denser screen's
// size (and back).
TEST(NoticePaneTest, PageFollowsThePanelsSize) {
    ControlHosting ole;
    PanelWindow window;
    CExplorerNotice notice;
    ASSERT_TRUE(notice.Create(window.panel()));
    for (SIZE size : {SIZE{287, 143}, SIZE{191, 95}}) {
        SetWindowPos(window.panel(), nullptr, 0, 0, size.cx, size.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        PumpUntil([] { return false; }, 100ms);
        HWND page = GetWindow(window.panel(), GW_CHILD);
        ASSERT_NE(page, nullptr);
        RECT placed{};
        GetWindowRect(page, &placed);
        EXPECT_EQ(placed.right - placed.left, size.cx);
        EXPECT_EQ(placed.bottom - placed.top, size.cy);
    }
}

struct EndCase {
    const char* name;
    const wchar_t* clsid;
    bool created;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class NoticeEndTest : public testing::TestWithParam<EndCase> {
  protected:
    ControlHosting ole_;
};

// The control goes with its window, not later with the object that hosted it.
TEST_P(NoticeEndTest, ClosesWhenItsWindowIsDestroyed) {
    PanelWindow window;
    CExplorerNotice notice;
    ASSERT_EQ(notice.Create(window.panel(), GetParam().clsid), GetParam().created);
    ASSERT_EQ(notice.live(), GetParam().created);
    ASSERT_TRUE(DestroyWindow(GetParent(window.panel())));
    PumpUntil([] { return false; }, 200ms);
    EXPECT_FALSE(notice.live());
    notice.ShowNoticePage("127.0.0.1:1/svtpatch/Notice/rolling3img.html");
}

INSTANTIATE_TEST_SUITE_P(Controls, NoticeEndTest,
                         testing::Values(EndCase{"Live", kWebBrowserClsid, true},
                                         EndCase{"Failed",
                                                 L"{6A1C0F52-2E5B-4C6D-9E0F-3B7A5D1C8E24}", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace svt
