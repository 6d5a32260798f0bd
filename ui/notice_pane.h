// The news panel: the patch server's notice page of the player's channel in an embedded web
// browser, stripped of its scroll bars and margins after every load.
#pragma once

#include <windows.h>

#include <string>

#include "launch/launch_ticket.h"
#include "framework/browser_host.h"
#include "framework/server_address.h"

namespace svt {

// The web browser control's class.
inline constexpr wchar_t kWebBrowserClsid[] = L"{8856F961-340A-11D0-A96B-00C04FD705A2}";

// The page of the first channel whose flag is set: ROVI, Pelorix, Vexor, else the home page.
const char* NoticePageName(const TicketParams& ticket);

// "http://", the patch server, "/svtpatch/Notice/" and the page. The scheme is spelt out: a host
// with a port ("127.0.0.1:8480") reads as a scheme of its own, and the browser never asks for it.
std::string NoticeAddress(const ServerAddress& patchServer, const TicketParams& ticket);

class CExplorerNotice {
  public:
    CExplorerNotice() = default;
    ~CExplorerNotice();
    CExplorerNotice(const CExplorerNotice&) = delete;
    CExplorerNotice& operator=(const CExplorerNotice&) = delete;

    // Hosts the browser (or another control class) in the panel's window. False when the
    // control cannot be created; the panel then stays empty and every call does nothing.
    // The control is closed when the panel's window is destroyed.
    bool Create(HWND panel, const wchar_t* clsid = kWebBrowserClsid);
    void Close();
    // Whether a control is hosted.
    bool live() const { return browser_.created(); }
    void ShowNoticePage(const std::string& address);
    // No scroll bars, no margins, no overflow; any failing step ends it quietly.
    void ApplyNoticePageStyle();

  private:
    static LRESULT CALLBACK OnPanelMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR id, DWORD_PTR notice);
    static constexpr UINT_PTR kPanelSubclass = 1;

    BrowserHost browser_;
    HWND panel_ = nullptr;  // subclassed while the control lives
};

}  // namespace svt
