// TListFlash, the creatable automation object: gathers a page's movie URLs, shows them in the
// Flash list window modally and returns when it is closed. Apartment-bound: every call runs
// on the thread that created the object, and the module state it touches has no locks.
#pragma once

#include <string>

#include "automation/ListFlashServices.h"
#include "automation/mycom_TLB.h"

namespace automation {

// Module state that the methods share; lives from start-up to unload.
struct ListFlashModule {
  explicit ListFlashModule(ListFlashServices& services) : Services(services) {}
  ListFlashServices& Services;
  scan::TFlashUrls FlashUrls;
  // The window of the call in progress, or null.
  FlashListWindow* FormShowAllSwf = nullptr;
};

// The notice shown after scannew had to start the companion application.
extern const char* const kBackgroundDownloadNotice;

class TListFlash final : public platform::RefCounted<IListFlash> {
 public:
  // Objects alive in this process, for the module's unload check.
  static std::uint32_t LiveObjects();
  // A new object with one reference held by the caller.
  static IListFlash* Create(ListFlashModule& module);

  platform::HRESULT QueryInterface(const platform::GUID& iid, void** out) override;

  platform::HRESULT GetTypeInfoCount(std::uint32_t* count) override;
  platform::HRESULT GetTypeInfo(std::uint32_t index, platform::LCID lcid,
                                platform::ITypeInfo** out) override;
  platform::HRESULT GetIDsOfNames(const platform::GUID& riid, const char16_t* const* names,
                                  std::uint32_t count, platform::LCID lcid,
                                  platform::DISPID* ids) override;
  platform::HRESULT Invoke(platform::DISPID id, const platform::GUID& riid, platform::LCID lcid,
                           std::uint16_t flags, platform::DISPPARAMS* params,
                           platform::Variant* result, platform::EXCEPINFO* excepInfo,
                           std::uint32_t* argErr) override;

  platform::HRESULT dealdoc(platform::IDispatch* doc_in) override;
  platform::HRESULT scan(platform::IDispatch* doc_in) override;
  platform::HRESULT scannew(const platform::Variant& urls, platform::IDispatch* inDoc) override;

 private:
  explicit TListFlash(ListFlashModule& module);
  ~TListFlash() override;

  void DoDealdoc(platform::IDispatch* doc_in);
  void ShowWindowForUrls();
  // Turns the error in flight into the method's result and the thread's error object.
  platform::HRESULT HandleMethodError();

  ListFlashModule& module_;
  platform::ComPtr<platform::ITypeInfo> typeInfo_;
};

}  // namespace automation
