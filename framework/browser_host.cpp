/*
 * Embeds a web browser control in a container window. Create builds one Site that serves as client
 * site, in-place site, frame and event sink, then creates the control in process, attaches the
 * site, activates it in place over the container's client area, takes its IWebBrowser2 and
 * connects the site to DWebBrowserEvents2. Destroy undoes this in reverse order and frees the Site
 * last. Navigate and Document act only while the browser interface is held, and the site's Invoke
 * forwards DocumentComplete to onDocumentComplete.
 */
#include "framework/browser_host.h"

#include <exdisp.h>
#include <exdispid.h>
#include <ole2.h>
#include <oleauto.h>

namespace svt {

namespace {

// Releases the reference, if any, and nulls the pointer, so a second call or a later check sees
// nothing.
template <typename T>
void ReleaseAndClear(T*& pointer) {
    if (pointer) pointer->Release();
    pointer = nullptr;
}

}  // namespace

// One object for every interface the control asks of its container. It lives as long as the
// host, which outlives the control's references to it, so the reference count only counts.
class BrowserHost::Site : public IOleClientSite,
                          public IOleInPlaceSite,
                          public IOleInPlaceFrame,
                          public IDispatch {
  public:
    explicit Site(BrowserHost& host, HWND window) : host_(host), window_(window) {}

    HWND window() const { return window_; }
    // Owned references taken in Create and released in Destroy; cookie stays 0 until Advise
    // succeeds, which Destroy uses to decide whether to unadvise.
    IOleObject* control = nullptr;
    IWebBrowser2* browser = nullptr;
    IConnectionPoint* events = nullptr;
    DWORD cookie = 0;

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
        // Every identity query for IUnknown returns the same IOleClientSite base. The browser
        // event interface is answered with IDispatch so the connection point accepts this object
        // as its sink.
        if (riid == IID_IUnknown || riid == IID_IOleClientSite)
            *object = static_cast<IOleClientSite*>(this);
        else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite)
            *object = static_cast<IOleInPlaceSite*>(this);
        else if (riid == IID_IOleInPlaceUIWindow || riid == IID_IOleInPlaceFrame)
            *object = static_cast<IOleInPlaceFrame*>(this);
        else if (riid == IID_IDispatch || riid == DIID_DWebBrowserEvents2)
            *object = static_cast<IDispatch*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        // A returned interface carries a reference as COM requires, even though the count never
        // ends the object's life.
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    // Release never deletes: the Site belongs to the host's unique_ptr and is freed by Destroy.
    STDMETHODIMP_(ULONG) Release() override { return --references_; }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP GetContainer(IOleContainer** container) override {
        *container = nullptr;
        // No container object is offered, so the control cannot enumerate sibling objects.
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (shared by the in-place site and frame)
    STDMETHODIMP GetWindow(HWND* window) override {
        *window = window_;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    // Gives the control this object as its frame, no document window, and the container's client
    // area as both position and clipping rectangle, with no accelerator table.
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                  LPRECT position, LPRECT clip,
                                  LPOLEINPLACEFRAMEINFO info) override {
        *frame = this;
        // The frame is an out parameter, so the caller receives its own reference.
        AddRef();
        *document = nullptr;
        GetClientRect(window_, position);
        *clip = *position;
        info->fMDIApp = FALSE;
        info->hwndFrame = window_;
        info->haccel = nullptr;
        info->cAccelEntries = 0;
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    // IOleInPlaceUIWindow and IOleInPlaceFrame: no menus, tool space or status line.
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return S_OK; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE leaves every keystroke to the control itself.
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    // IDispatch: the control's events.
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                        UINT*) override {
        // Only DocumentComplete is acted on, and only when a callback is set; every event answers
        // S_OK.
        if (id == DISPID_DOCUMENTCOMPLETE && host_.onDocumentComplete) host_.onDocumentComplete();
        return S_OK;
    }

  private:
    BrowserHost& host_;
    HWND window_;
    // Starts at 1 for the host's own ownership of the Site.
    ULONG references_ = 1;
};

BrowserHost::BrowserHost() = default;

// Destroy runs first, so the control lets go of its pointers into the Site before the Site is
// freed.
BrowserHost::~BrowserHost() { Destroy(); }

bool BrowserHost::created() const { return site_ && site_->browser; }

bool BrowserHost::Create(HWND container, const wchar_t* clsidText) {
    // Any earlier control is torn down first, so calling Create again replaces it.
    Destroy();
    CLSID clsid{};
    // A null container or an unparseable class text fails before any Site exists.
    if (!container || FAILED(CLSIDFromString(clsidText, &clsid))) return false;
    site_ = std::make_unique<Site>(*this, container);
    Site& site = *site_;
    RECT area{};
    GetClientRect(container, &area);
    // Each step needs the one before it, and && stops at the first failure. The site is attached
    // before DoVerb because in-place activation asks the site for its window context.
    bool ok = SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                         reinterpret_cast<void**>(&site.control))) &&
              SUCCEEDED(site.control->SetClientSite(&site)) &&
              SUCCEEDED(site.control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, container,
                                             &area)) &&
              SUCCEEDED(site.control->QueryInterface(IID_IWebBrowser2,
                                                     reinterpret_cast<void**>(&site.browser)));
    if (ok) {
        // The container interface is needed only to find the connection point and is released
        // right after.
        IConnectionPointContainer* points = nullptr;
        ok = SUCCEEDED(site.control->QueryInterface(IID_IConnectionPointContainer,
                                                    reinterpret_cast<void**>(&points))) &&
             SUCCEEDED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, &site.events)) &&
             SUCCEEDED(site.events->Advise(static_cast<IDispatch*>(&site), &site.cookie));
        ReleaseAndClear(points);
    }
    // A failure after partial setup releases whatever was acquired, leaving the host empty.
    if (!ok) Destroy();
    return ok;
}

void BrowserHost::FitToContainer() {
    if (!site_ || !site_->control) return;
    IOleInPlaceObject* inPlace = nullptr;
    if (FAILED(site_->control->QueryInterface(IID_IOleInPlaceObject,
                                              reinterpret_cast<void**>(&inPlace))))
        return;
    RECT area{};
    GetClientRect(site_->window(), &area);
    // The same rectangle is given as position and clip, matching what GetWindowContext reports.
    inPlace->SetObjectRects(&area, &area);
    inPlace->Release();
}

void BrowserHost::Destroy() {
    if (!site_) return;
    Site& site = *site_;
    // The sink is disconnected before its connection point is released.
    if (site.events && site.cookie) site.events->Unadvise(site.cookie);
    ReleaseAndClear(site.events);
    ReleaseAndClear(site.browser);
    if (site.control) {
        // The control is closed without saving and then detached, so it keeps no pointer into the
        // Site that is about to be freed.
        site.control->Close(OLECLOSE_NOSAVE);
        site.control->SetClientSite(nullptr);
    }
    ReleaseAndClear(site.control);
    site_.reset();
}

void BrowserHost::Navigate(const std::wstring& address) {
    if (!created()) return;
    // Navigate takes a BSTR, so a copy is allocated for the call and freed afterwards. The one
    // empty VARIANT stands for all four optional arguments.
    BSTR url = SysAllocString(address.c_str());
    VARIANT empty;
    VariantInit(&empty);
    site_->browser->Navigate(url, &empty, &empty, &empty, &empty);
    SysFreeString(url);
}

IDispatch* BrowserHost::Document() const {
    IDispatch* document = nullptr;
    // The document comes back with a reference the caller must release; on failure it stays null.
    if (created()) site_->browser->get_Document(&document);
    return document;
}

}  // namespace svt
