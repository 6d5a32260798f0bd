// Hosting of ActiveX controls in our windows.
//
// ControlHosting initialises OLE on the user-interface thread for as long as it lives; create
// it before the first window that embeds a control and keep it until that window has gone.
//
// The notice browser embeds the platform's web browser control (CLSID_WebBrowser) in the window
// of its dialog item. With no framework container available, that means implementing the site
// side ourselves: an object with IOleClientSite, IOleInPlaceSite and IOleInPlaceFrame (window =
// the item's window, position = its client rectangle) to which the control is attached with
// IOleObject::SetClientSite and activated with DoVerb(OLEIVERB_INPLACEACTIVATE); an IDispatch
// event sink connected through IConnectionPointContainer for DWebBrowserEvents2, whose Invoke
// handles DISPID_DOCUMENTCOMPLETE (259); and IWebBrowser2::Navigate for the page. Under Wine the
// control is created, activated and navigates, but draws nothing without Wine's HTML engine.
#pragma once

namespace svt {

class ControlHosting {
  public:
    ControlHosting();
    ~ControlHosting();
    ControlHosting(const ControlHosting&) = delete;
    ControlHosting& operator=(const ControlHosting&) = delete;

    bool ok() const { return ok_; }

  private:
    bool ok_ = false;
};

}  // namespace svt
