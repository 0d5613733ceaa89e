// The type library "mycom" built into the module: its identifiers, the dual interface
// IListFlash and the creatable class ListFlash, with the descriptions that answer IDispatch.
#pragma once

#include "com/Dispatch.h"

namespace automation {

constexpr com::GUID LIBID_mycom = com::MakeGuid("{5D1B8B7D-BC17-40CF-B64F-57A03BE4A198}");
constexpr com::GUID IID_IListFlash = com::MakeGuid("{2A3D61B3-715E-4782-97FB-C6D074429F1B}");
constexpr com::GUID CLASS_ListFlash = com::MakeGuid("{0448C37C-5AEC-4D81-B0BE-566C6D64EC38}");

constexpr const char* kListFlashProgId = "mycom.ListFlash";

constexpr com::DISPID kDispIdDealdoc = 1;
constexpr com::DISPID kDispIdScan = 2;
constexpr com::DISPID kDispIdScannew = 3;

// The dual interface: late-bound through IDispatch, or called directly.
class IListFlash : public com::IDispatch {
 public:
  static constexpr com::GUID kIid = IID_IListFlash;
  virtual com::HRESULT dealdoc(com::IDispatch* doc_in) = 0;
  virtual com::HRESULT scan(com::IDispatch* doc_in) = 0;
  virtual com::HRESULT scannew(const com::Variant& urls, com::IDispatch* inDoc) = 0;

 protected:
  ~IListFlash() = default;
};

const com::InterfaceDesc& IListFlashDesc();
const com::CoClassDesc& ListFlashDesc();
const com::TypeLibDesc& MycomTypeLibrary();

}  // namespace automation
