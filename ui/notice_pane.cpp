/*
 * Hosts the notice page in a BrowserHost inside a panel window. Create wires the host's
 * document-complete callback to ApplyNoticePageStyle, so each finished load has its scroll bar,
 * margins and overflow removed through the HTML DOM interfaces. The panel is subclassed so that
 * its WM_DESTROY closes the host and its WM_SIZE refits it. Close undoes the subclass and destroys
 * the host, and the destructor calls it. NoticeAddress picks the page from the ticket's channel
 * flags and has the server address build the HTTP URL.
 */
#include "ui/notice_pane.h"

#include <commctrl.h>
#include <mshtml.h>
#include <oleauto.h>

#include "framework/text.h"

namespace svt {

namespace {

// Releases a COM pointer at the end of a scope.
template <typename T>
class ComRef {
  public:
    // put() hands out the slot without releasing what it holds, so it is only used on empty refs.
    ComRef() = default;
    ~ComRef() {
        if (p_) p_->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    T* get() const { return p_; }
    T** put() { return &p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    template <typename U>
    bool As(REFIID iid, ComRef<U>& out) const {
        // True only when the query succeeded and also produced a non-null pointer, so callers can
        // use `out` without a further check.
        return p_ && SUCCEEDED(p_->QueryInterface(iid, reinterpret_cast<void**>(out.put()))) && out;
    }

  private:
    T* p_ = nullptr;
};

// Wraps the wide string in a BSTR for the duration of the setter call and frees it afterwards; the
// setter's result is not looked at.
void SetText(HRESULT (STDMETHODCALLTYPE IHTMLStyle::*setter)(BSTR), IHTMLStyle* style,
             const wchar_t* value) {
    BSTR text = SysAllocString(value);
    (style->*setter)(text);
    SysFreeString(text);
}

}  // namespace

const char* NoticePageName(const TicketParams& ticket) {
    // The flags are tested in this order, so a ticket with several flags set gets the first one's
    // page.
    if (ticket.roviChannel) return "rolling3img_Rovi.html";
    if (ticket.pelorixChannel) return "rolling3img_Pelorix.html";
    if (ticket.vexorChannel) return "rolling3img_Vexor.html";
    return "rolling3img.html";
}

std::string NoticeAddress(const ServerAddress& patchServer, const TicketParams& ticket) {
    return patchServer.HttpUrl(std::string("/svtpatch/Notice/") + NoticePageName(ticket));
}

CExplorerNotice::~CExplorerNotice() { Close(); }

bool CExplorerNotice::Create(HWND panel, const wchar_t* clsid) {
    // Closing first means that a second Create removes the earlier subclass and host before wiring
    // new ones.
    Close();
    // The callback is set before the control exists, so even the first load gets styled.
    browser_.onDocumentComplete = [this] { ApplyNoticePageStyle(); };
    if (!browser_.Create(panel, clsid)) return false;
    // The control is closed while its windows still exist: a window's destruction reaches the
    // panel before the control's own windows, which are the panel's children.
    if (SetWindowSubclass(panel, &OnPanelMessage, kPanelSubclass,
                          reinterpret_cast<DWORD_PTR>(this)))
        panel_ = panel;
    // panel_ is set only when subclassing succeeded, so Close removes only a subclass that is
    // actually installed.
    return true;
}

void CExplorerNotice::Close() {
    if (panel_) RemoveWindowSubclass(panel_, &OnPanelMessage, kPanelSubclass);
    panel_ = nullptr;
    // The subclass goes before the host, so no WM_SIZE can reach a destroyed host.
    browser_.Destroy();
}

LRESULT CALLBACK CExplorerNotice::OnPanelMessage(HWND hwnd, UINT message, WPARAM wParam,
                                                 LPARAM lParam, UINT_PTR, DWORD_PTR notice) {
    if (message == WM_DESTROY) reinterpret_cast<CExplorerNotice*>(notice)->Close();
    // The panel grows and shrinks with the screen's density: the page follows it.
    if (message == WM_SIZE) reinterpret_cast<CExplorerNotice*>(notice)->browser_.FitToContainer();
    // Every message, including the two handled above, still goes on to the panel's own procedure.
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

void CExplorerNotice::ShowNoticePage(const std::string& address) {
    browser_.Navigate(Widen(address));
}

void CExplorerNotice::ApplyNoticePageStyle() {
    ComRef<IDispatch> document;
    *document.put() = browser_.Document();
    ComRef<IHTMLDocument2> html;
    if (!document.As(IID_IHTMLDocument2, html)) return;
    ComRef<IHTMLElement> body;
    // The body can be null while a page is still incomplete, so a null body ends the styling just
    // as a failed call does.
    if (FAILED(html->get_body(body.put())) || !body) return;
    ComRef<IHTMLBodyElement> bodyElement;
    if (!body.As(IID_IHTMLBodyElement, bodyElement)) return;
    BSTR no = SysAllocString(L"no");
    bodyElement->put_scroll(no);
    SysFreeString(no);
    ComRef<IHTMLStyle> style;
    if (FAILED(body->get_style(style.put())) || !style) return;
    // VT_I4 zero sets each margin to zero pixels; VT_I4 holds nothing that needs freeing, so no
    // VariantClear follows.
    VARIANT zero;
    VariantInit(&zero);
    zero.vt = VT_I4;
    zero.lVal = 0;
    style->put_marginTop(zero);
    style->put_marginLeft(zero);
    style->put_marginRight(zero);
    style->put_marginBottom(zero);
    SetText(&IHTMLStyle::put_overflow, style.get(), L"hidden");
}

}  // namespace svt
