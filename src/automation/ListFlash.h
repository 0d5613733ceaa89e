// TListFlash, the creatable automation object: gathers a page's movie URLs, shows them in the
// Flash list window modally and returns when it is closed. Apartment-bound: every call runs
// on the thread that created the object, and the module state it touches has no locks.
#pragma once

#include <string>

#include "automation/ListFlashServices.h"
#include "automation/Messages.h"
#include "automation/mycom_TLB.h"
#include "platform/Collation.h"

namespace automation {

// Module state that the methods share; lives from start-up to unload.
struct ListFlashModule {
  // collation orders the movie list; it must outlive the module.
  ListFlashModule(ListFlashServices& services, const platform::Collation& collation)
      : Services(services), FlashUrls(collation) {}
  ListFlashServices& Services;
  scan::TFlashUrls FlashUrls;
  // The window of the call in progress, or null.
  FlashListWindow* FormShowAllSwf = nullptr;
};

class TListFlash final : public com::RefCounted<IListFlash> {
 public:
  // Objects alive in this process, for the module's unload check.
  static std::uint32_t LiveObjects();
  // A new object with one reference held by the caller.
  static IListFlash* Create(ListFlashModule& module);

  com::HRESULT MOVIRO_COM_CALL QueryInterface(const com::GUID& iid, void** out) override;

  com::HRESULT MOVIRO_COM_CALL GetTypeInfoCount(std::uint32_t* count) override;
  com::HRESULT MOVIRO_COM_CALL GetTypeInfo(std::uint32_t index, com::LCID lcid,
                                           com::ITypeInfo** out) override;
  com::HRESULT MOVIRO_COM_CALL GetIDsOfNames(const com::GUID& riid, com::NameArray names,
                                             std::uint32_t count, com::LCID lcid,
                                             com::DISPID* ids) override;
  com::HRESULT MOVIRO_COM_CALL Invoke(com::DISPID id, const com::GUID& riid, com::LCID lcid,
                                      std::uint16_t flags, com::DISPPARAMS* params,
                                      com::Variant* result, com::EXCEPINFO* excepInfo,
                                      std::uint32_t* argErr) override;

  com::HRESULT MOVIRO_COM_CALL dealdoc(com::IDispatch* doc_in) override;
  com::HRESULT MOVIRO_COM_CALL scan(com::IDispatch* doc_in) override;
  com::HRESULT MOVIRO_COM_CALL scannew(com::VariantArg urls, com::IDispatch* inDoc) override;

 private:
  explicit TListFlash(ListFlashModule& module);
  ~TListFlash() override;

  void DoDealdoc(com::IDispatch* doc_in);
  void ShowWindowForUrls();
  // Turns the error in flight into the method's result and the thread's error object.
  com::HRESULT HandleMethodError();

  ListFlashModule& module_;
  com::ComPtr<com::ITypeInfo> typeInfo_;
};

}  // namespace automation
