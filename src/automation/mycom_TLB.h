// The type library "mycom" built into the module: its identifiers, the dual interface
// IListFlash and the creatable class ListFlash, with the descriptions that answer IDispatch.
#pragma once

#include "platform/ComDispatch.h"

namespace automation {

constexpr platform::GUID LIBID_mycom = platform::MakeGuid("{5D1B8B7D-BC17-40CF-B64F-57A03BE4A198}");
constexpr platform::GUID IID_IListFlash =
    platform::MakeGuid("{2A3D61B3-715E-4782-97FB-C6D074429F1B}");
constexpr platform::GUID CLASS_ListFlash =
    platform::MakeGuid("{0448C37C-5AEC-4D81-B0BE-566C6D64EC38}");

constexpr const char* kListFlashProgId = "mycom.ListFlash";

constexpr platform::DISPID kDispIdDealdoc = 1;
constexpr platform::DISPID kDispIdScan = 2;
constexpr platform::DISPID kDispIdScannew = 3;

// The dual interface: late-bound through IDispatch, or called directly.
class IListFlash : public platform::IDispatch {
 public:
  static constexpr platform::GUID kIid = IID_IListFlash;
  virtual platform::HRESULT dealdoc(platform::IDispatch* doc_in) = 0;
  virtual platform::HRESULT scan(platform::IDispatch* doc_in) = 0;
  virtual platform::HRESULT scannew(const platform::Variant& urls, platform::IDispatch* inDoc) = 0;

 protected:
  ~IListFlash() = default;
};

const platform::InterfaceDesc& IListFlashDesc();
const platform::CoClassDesc& ListFlashDesc();
const platform::TypeLibDesc& MycomTypeLibrary();

}  // namespace automation
