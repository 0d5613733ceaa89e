// The three methods of ListFlash and the IDispatch answered from the type library.
#include "automation/ListFlash.h"

#include <atomic>

#include "automation/Messages.h"
#include "scan/ScanError.h"

namespace automation {

using com::HRESULT;
using namespace com::results;

namespace {
// Raised in the constructor and lowered in the destructor of TListFlash. It is atomic because
// objects bound to different threads share it.
std::atomic<std::uint32_t> liveObjects{0};

// Keeps the module's reference to the window of the call, and destroys the window on every
// way out of the window phase.
class WindowScope {
 public:
  // window must not be null, since operator* dereferences it unchecked.
  WindowScope(ListFlashModule& module, std::unique_ptr<FlashListWindow> window)
      : module_(module), window_(std::move(window)) {
    module_.FormShowAllSwf = window_.get();
  }
  ~WindowScope() {
    // The explicit reset destroys the window while FormShowAllSwf still points to it. Left to the
    // member's own destruction, the window would go only after the pointer was cleared.
    window_.reset();
    module_.FormShowAllSwf = nullptr;
  }
  FlashListWindow& operator*() { return *window_; }

 private:
  ListFlashModule& module_;
  std::unique_ptr<FlashListWindow> window_;
};
}  // namespace

std::uint32_t TListFlash::LiveObjects() {
  return liveObjects.load();
}

IListFlash* TListFlash::Create(ListFlashModule& module) {
  auto* object = new TListFlash(module);
  // A new object starts without a reference, so this one is the caller's, to be released or
  // attached to a ComPtr.
  object->AddRef();
  return object;
}

TListFlash::TListFlash(ListFlashModule& module) : module_(module), typeInfo_(ListFlashTypeInfo()) {
  ++liveObjects;
}

TListFlash::~TListFlash() {
  --liveObjects;
}

HRESULT TListFlash::QueryInterface(const com::GUID& iid, void** out) {
  return com::QueryInterfaceAs(
      static_cast<IListFlash*>(this), iid,
      {com::IidOf<com::IUnknown>(), com::IidOf<com::IDispatch>(), IID_IListFlash}, out);
}

HRESULT TListFlash::GetTypeInfoCount(std::uint32_t* count) {
  if (!count) return E_POINTER;
  *count = 1;
  return S_OK;
}

// There is a single type description, so index 0 is the one valid value. The copied ComPtr adds a
// reference that Detach passes to the caller, while typeInfo_ keeps its own.
HRESULT TListFlash::GetTypeInfo(std::uint32_t index, com::LCID, com::ITypeInfo** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  *out = com::ComPtr<com::ITypeInfo>(typeInfo_).Detach();
  return S_OK;
}

HRESULT TListFlash::GetIDsOfNames(const com::GUID& riid, com::NameArray names, std::uint32_t count,
                                  com::LCID, com::DISPID* ids) {
  // COM reserves riid here and in Invoke; it has to be the null id.
  if (!(riid == com::kIidNull)) return DISP_E_UNKNOWNINTERFACE;
  return typeInfo_->GetIDsOfNames(names, count, ids);
}

HRESULT TListFlash::Invoke(com::DISPID id, const com::GUID& riid, com::LCID, std::uint16_t flags,
                           com::DISPPARAMS* params, com::Variant* result, com::EXCEPINFO* excepInfo,
                           std::uint32_t* argErr) {
  if (!(riid == com::kIidNull)) return DISP_E_UNKNOWNINTERFACE;
  // The type info calls dealdoc, scan or scannew through this pointer, so the cast must give the
  // very interface it describes.
  return typeInfo_->Invoke(static_cast<IListFlash*>(this), id, flags, params, result, excepInfo,
                           argErr);
}

void TListFlash::ShowWindowForUrls() {
  WindowScope window(module_, module_.Services.CreateFlashListWindow());
  (*window).SetFlashsInWeb(module_.FlashUrls.Items());
  (*window).BuildFlashItems();
  (*window).ShowModal();
}

void TListFlash::DoDealdoc(com::IDispatch* doc_in) {
  // The list belongs to the module and outlives the call, so the movies of an earlier call have to
  // go first.
  module_.FlashUrls.Clear();
  // Here the window exists before the scan, so FormShowAllSwf is set while ScanDocument runs, and
  // WindowScope destroys the window if the scan throws. scannew scans first and makes its window
  // afterwards.
  WindowScope window(module_, module_.Services.CreateFlashListWindow());
  module_.Services.ScanDocument(doc_in, module_.FlashUrls);
  (*window).SetFlashsInWeb(module_.FlashUrls.Items());
  (*window).BuildFlashItems();
  (*window).ShowModal();
}

HRESULT TListFlash::dealdoc(com::IDispatch* doc_in) {
  try {
    DoDealdoc(doc_in);
    return S_OK;
  } catch (...) {
    return HandleMethodError();
  }
}

HRESULT TListFlash::scan(com::IDispatch* doc_in) {
  try {
    module_.Services.StartCompanionIfNeeded();
    // Calls the public method, not DoDealdoc, so errors arrive as a result code with the error
    // object already filled.
    const HRESULT hr = dealdoc(doc_in);
    if (com::Failed(hr)) {
      // Passed on with dealdoc's own description, which says what went wrong.
      const auto info = com::GetErrorInfo();
      // Thrown to reach the handler below, which sets the error object again with the same code
      // and text. kDealdocFailed stands in when there is no error object.
      throw com::EComError(hr, info ? info->Description : std::string(kDealdocFailed),
                           info ? info->HelpContext : 0);
    }
    return S_OK;
  } catch (...) {
    return HandleMethodError();
  }
}

HRESULT TListFlash::scannew(com::VariantArg urls, com::IDispatch* inDoc) {
  try {
    if (module_.Services.StartCompanionIfNeeded())
      module_.Services.LogEvent(std::string(kBackgroundDownloadNotice));
    module_.FlashUrls.Clear();
    for (const std::string& url : com::StringsOfArray(urls)) module_.FlashUrls.Add(url);
    // Adds the document's movies to those from the array. If this throws, no window is made.
    module_.Services.ScanDocument(inDoc, module_.FlashUrls);
    ShowWindowForUrls();
    return S_OK;
  } catch (...) {
    return HandleMethodError();
  }
}

HRESULT TListFlash::HandleMethodError() {
  HRESULT hr = E_UNEXPECTED;
  std::string message;
  std::uint32_t helpContext = 0;
  try {
    // Rethrows the current exception to sort it by type, so this method may be called only inside
    // a catch block; elsewhere the bare throw ends the program.
    throw;
  } catch (const com::EComError& e) {
    // A success code in an exception is not taken over: with S_OK or S_FALSE, hr stays
    // E_UNEXPECTED, so a failed method can't report success.
    if (com::Failed(e.Code())) hr = e.Code();
    message = e.what();
    helpContext = e.HelpContext();
  } catch (const scan::EScanError& e) {
    if (com::Failed(e.HResult())) hr = e.HResult();
    message = e.what();
  } catch (const std::exception& e) {
    // Handlers are tried in order, so this general one must follow the types that carry a code. hr
    // stays E_UNEXPECTED here.
    message = e.what();
  } catch (...) {
    message = kUnexpectedError;
  }
  // Set on each path, so the caller never reads the description of an earlier failure.
  com::SetErrorInfo(com::ErrorInfo{IID_IListFlash, kListFlashProgId, message, helpContext});
  return hr;
}

}  // namespace automation
