// The player control's container.
#include "window/win32/Win32PlayerHost.h"

#include <ocidl.h>
#include <ole2.h>

namespace window::win32 {

// The control's client site, in-place site and frame in one object: the cell panel is both its
// window and its frame's; there are no menus, tools or accelerators to share. Reference
// counted, since the control may hold it; once detached it no longer reaches the panel.
class TPlayerHost::TSite final : public IOleClientSite,
                                 public IOleInPlaceSite,
                                 public IOleInPlaceFrame {
 public:
  // The count starts at one, and that reference belongs to the creator.
  TSite(HWND panel, const RECT& rect) : panel_(panel), rect_(rect) {}
  // The control may keep its reference after the host is gone. From here on GetWindow and
  // CanInPlaceActivate refuse, so a late call gets no panel handle.
  void Detach() { panel_ = nullptr; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    // The three bases carry separate IUnknown parts, so each answer is cast to one definite base.
    // IUnknown comes from the same base every time, because COM compares that pointer to tell
    // whether two interfaces belong to one object.
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite))
      *out = static_cast<IOleClientSite*>(this);
    else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceSite))
      *out = static_cast<IOleInPlaceSite*>(this);
    else if (IsEqualIID(iid, IID_IOleInPlaceUIWindow) || IsEqualIID(iid, IID_IOleInPlaceFrame))
      *out = static_cast<IOleInPlaceFrame*>(this);
    else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is copied first, since references_ no longer exists once the object has deleted
    // itself.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // IOleClientSite
  HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override {
    if (container) *container = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow (of the in-place site and of the frame)
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    // One override serves both the site and the frame, so the control sees the same window for
    // each.
    if (window == nullptr) return E_POINTER;
    *window = panel_;
    return panel_ ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return panel_ ? S_OK : S_FALSE; }
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc,
                                             LPRECT position, LPRECT clip,
                                             LPOLEINPLACEFRAMEINFO info) override {
    // The control calls this during activation to learn its frame and place. Position and clip are
    // both the rectangle given at construction, so the control fills its area unclipped. A null
    // doc means that the frame window is also the document window.
    if (frame == nullptr || doc == nullptr || position == nullptr || clip == nullptr ||
        info == nullptr)
      return E_POINTER;
    *frame = static_cast<IOleInPlaceFrame*>(this);
    // The frame pointer handed out is a counted reference, which the control releases.
    AddRef();
    *doc = nullptr;
    *position = rect_;
    *clip = rect_;
    info->fMDIApp = FALSE;
    info->hwndFrame = panel_;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }

  // IOleInPlaceUIWindow
  HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override {
    return INPLACE_E_NOTOOLSPACE;
  }
  HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override {
    return S_OK;
  }

  // IOleInPlaceFrame
  HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
  // S_FALSE means that the key was not used, so the control goes on handling it.
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

 private:
  // Private, so that the object can be destroyed only through Release and never by a plain delete
  // or on the stack.
  ~TSite() = default;

  ULONG references_ = 1;
  HWND panel_;
  RECT rect_;
};

namespace {

// Sets the control's Movie property to url through its dispatch interface.
HRESULT PutMovie(IOleObject* object, const std::string& url) {
  // Works by late binding: the name is turned into a dispatch id, then the property is set through
  // Invoke. No type library or player header is needed, and a control without such a property
  // returns its failure code.
  IDispatch* dispatch = nullptr;
  HRESULT hr = object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
  if (FAILED(hr)) return hr;
  wchar_t name[] = L"Movie";
  LPOLESTR names[] = {name};
  DISPID id = DISPID_UNKNOWN;
  hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (SUCCEEDED(hr)) {
    const std::wstring wide = Widen(url);
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    // The length is passed explicitly, so an empty url gives an empty string rather than null;
    // null here means out of memory.
    value.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    if (value.bstrVal == nullptr) {
      hr = E_OUTOFMEMORY;
    } else {
      // Automation requires the new value of a property put to be a named argument with this id.
      // The two ones in params are the argument count and the named argument count.
      DISPID put = DISPID_PROPERTYPUT;
      DISPPARAMS params{&value, &put, 1, 1};
      hr = dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params,
                            nullptr, nullptr, nullptr);
    }
    // Frees the string on both paths; Invoke does not take it over.
    VariantClear(&value);
  }
  dispatch->Release();
  return hr;
}

}  // namespace

// Builds the host step by step: control, site, empty state, activation, window, movie. Every
// failure after the host exists returns null, and its destructor undoes whatever steps were
// reached, so the caller gets a fully working player or none.
std::unique_ptr<TPlayerHost> TPlayerHost::Create(HWND parent, const RECT& rect,
                                                 const std::string& movie) {
  // The cheap check first: without a registered player there is nothing to start.
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(kPlayerProgId, &clsid))) return nullptr;
  std::unique_ptr<TPlayerHost> host(new TPlayerHost);
  // The control lives in this thread's apartment; a thread that has chosen another model keeps
  // it, and the control is tried there.
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // Remembered so that the destructor balances only a successful initialisation.
  host->comStarted_ = SUCCEEDED(init);
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                              reinterpret_cast<void**>(&host->object_)))) {
    host->object_ = nullptr;
    return nullptr;
  }
  // The host keeps the site's first reference; the control adds its own when it stores the site.
  host->site_ = new TSite(parent, rect);
  IOleClientSite* site = static_cast<IOleClientSite*>(host->site_);
  if (FAILED(host->object_->SetClientSite(site))) return nullptr;
  // A control that keeps state starts from an empty one.
  IPersistStreamInit* persist = nullptr;
  if (SUCCEEDED(host->object_->QueryInterface(IID_IPersistStreamInit,
                                              reinterpret_cast<void**>(&persist)))) {
    const HRESULT fresh = persist->InitNew();
    persist->Release();
    if (FAILED(fresh)) return nullptr;
  }
  RECT at = rect;
  // Needs the client site set beforehand: the control asks it for the panel window and its
  // rectangle while activating. The verb takes a pointer to a rectangle, so a local copy is
  // passed.
  if (FAILED(host->object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, parent, &at)))
    return nullptr;
  if (FAILED(host->object_->QueryInterface(IID_IOleInPlaceObject,
                                           reinterpret_cast<void**>(&host->inPlace_)))) {
    host->inPlace_ = nullptr;
    return nullptr;
  }
  if (FAILED(host->inPlace_->GetWindow(&host->window_)) || !IsWindow(host->window_)) {
    host->window_ = nullptr;
    return nullptr;
  }
  // The movie is set last, once the control is active and has its window; a refused movie discards
  // the whole host.
  if (FAILED(PutMovie(host->object_, movie))) return nullptr;
  return host;
}

// Also runs for a half-built host, hence the checks. The control is deactivated before it is
// closed, and its site is cleared before the references go.
TPlayerHost::~TPlayerHost() {
  if (object_) {
    if (inPlace_) inPlace_->InPlaceDeactivate();
    object_->Close(OLECLOSE_NOSAVE);
    object_->SetClientSite(nullptr);
  }
  if (inPlace_) inPlace_->Release();
  if (object_) object_->Release();
  if (site_) {
    // Detached before the release, because the control may still hold a reference that keeps the
    // site alive beyond the panel.
    site_->Detach();
    site_->Release();
  }
  // Comes after all the releases, since ending COM on the thread can unload the control's library
  // while its pointers would still be in use.
  if (comStarted_) CoUninitialize();
}

}  // namespace window::win32
