// The type library "mycom" built into the module: its identifiers, the dual interface
// IListFlash and the creatable class ListFlash, and the type information that answers
// IDispatch. On Windows the type information comes from the library compiled from mycom.idl
// and built into the module; elsewhere it is described here for this tree's runtime.
#pragma once

#include <string>

#include "com/Automation.h"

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
// The dual interface as mycom.idl declares it, in its table order after IDispatch's.
struct IListFlash : public ::IDispatch {
  virtual HRESULT STDMETHODCALLTYPE dealdoc(IDispatch* doc_in) = 0;
  virtual HRESULT STDMETHODCALLTYPE scan(IDispatch* doc_in) = 0;
  virtual HRESULT STDMETHODCALLTYPE scannew(VARIANT urls, IDispatch* inDoc) = 0;

 protected:
  ~IListFlash() = default;
};

// Registers the type library built into the module at modulePath (its TypeLib and Interface
// keys); UnregisterModuleTypeLibrary removes them. EComError when the system refuses.
void RegisterModuleTypeLibrary(const std::string& modulePath);
void UnregisterModuleTypeLibrary();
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

#ifdef _WIN32
__CRT_UUID_DECL(automation::IListFlash, 0x2a3d61b3, 0x715e, 0x4782, 0x97, 0xfb, 0xc6, 0xd0, 0x74,
                0x42, 0x9f, 0x1b)
#endif
