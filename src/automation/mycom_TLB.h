// The type library "mycom" built into the module: its identifiers, the dual interface
// IListFlash and the creatable class ListFlash, and the type information that answers
// IDispatch. On Windows the interface is the one declared from mycom.idl and the type
// information comes from the library compiled from it and built into the module; elsewhere
// both are described here for this tree's runtime.
#pragma once

#include "com/Automation.h"
#ifdef _WIN32
#include "mycom.h"
#endif

namespace automation {

constexpr com::GUID LIBID_mycom = com::MakeGuid("{5D1B8B7D-BC17-40CF-B64F-57A03BE4A198}");
constexpr com::GUID IID_IListFlash = com::MakeGuid("{2A3D61B3-715E-4782-97FB-C6D074429F1B}");
constexpr com::GUID CLASS_ListFlash = com::MakeGuid("{0448C37C-5AEC-4D81-B0BE-566C6D64EC38}");

constexpr const char* kListFlashProgId = "mycom.ListFlash";
constexpr const char* kListFlashHelpString = "oletest Object";
constexpr const char* kMycomHelpString = "mycom Library";
constexpr std::uint16_t kMycomMajorVersion = 1;
constexpr std::uint16_t kMycomMinorVersion = 0;
constexpr std::uint32_t kMycomLcid = 1033;

constexpr com::DISPID kDispIdDealdoc = 1;
constexpr com::DISPID kDispIdScan = 2;
constexpr com::DISPID kDispIdScannew = 3;

#ifdef _WIN32
using ::IListFlash;
#else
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
#endif

// The type information of IListFlash; EComError when the module's type library cannot be read.
com::ComPtr<com::ITypeInfo> ListFlashTypeInfo();

}  // namespace automation
