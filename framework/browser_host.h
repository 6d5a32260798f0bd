// Hosts the platform's web browser control in a child window, with our own site objects: the
// client site, in-place site and frame the control talks to, and a sink for its events
// (DWebBrowserEvents2). Needs OLE on the thread (ControlHosting).
//
// Every failure leaves the host empty and is reported only by the return value; an empty host
// ignores every call.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

struct IDispatch;

namespace svt {

class BrowserHost {
  public:
    BrowserHost();
    ~BrowserHost();
    BrowserHost(const BrowserHost&) = delete;
    BrowserHost& operator=(const BrowserHost&) = delete;

    // Creates the control of class `clsid` (text form) over the whole client area of
    // `container`, active in place, and listens to its events. False when any step fails.
    bool Create(HWND container, const wchar_t* clsid);
    // Releases the control; also done by the destructor.
    void Destroy();
    bool created() const;

    // Spreads the control over the container's client area again, after the container changed
    // size.
    void FitToContainer();

    // Asks the control to load an address; flags, target, post data and headers stay empty.
    void Navigate(const std::wstring& address);
    // The loaded document (a new reference), or null.
    IDispatch* Document() const;

    // Runs on each DocumentComplete event.
    std::function<void()> onDocumentComplete;

  private:
    class Site;
    std::unique_ptr<Site> site_;
};

}  // namespace svt
