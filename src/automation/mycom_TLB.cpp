// Descriptions of the "mycom" library for this tree's runtime; the method thunks call
// IListFlash directly.
#include "automation/mycom_TLB.h"

namespace automation {

using com::HRESULT;
using com::IUnknown;
using com::Variant;

namespace {

// The cast is unchecked: the thunks may only be given an object that really implements IListFlash.
IListFlash* Self(IUnknown* self) {
  return static_cast<IListFlash*>(self);
}

// The thunks index the arguments without checking their number, so the caller must supply as many
// as the matching entry in IListFlashDesc declares.
HRESULT CallDealdoc(IUnknown* self, const com::MethodArgs& args) {
  return Self(self)->dealdoc(args[0]->AsDispatch());
}
HRESULT CallScan(IUnknown* self, const com::MethodArgs& args) {
  return Self(self)->scan(args[0]->AsDispatch());
}
// Arguments are expected in declared order, urls first and then inDoc. The first is handed over as
// a whole variant, the second as a dispatch pointer.
HRESULT CallScannew(IUnknown* self, const com::MethodArgs& args) {
  return Self(self)->scannew(*args[0], args[1]->AsDispatch());
}

}  // namespace

// Built on the first call and kept from then on, so the reference can be held. Each entry ties a
// dispatch id to its thunk, and the parameter list must match what that thunk reads.
const com::InterfaceDesc& IListFlashDesc() {
  static const com::InterfaceDesc desc{
      IID_IListFlash,
      "IListFlash",
      "Dispatch interface for oletest Object",
      com::TYPEFLAG_FDUAL | com::TYPEFLAG_FOLEAUTOMATION,
      com::IDispatch::kIid,
      {
          {kDispIdDealdoc, "dealdoc", {{"doc_in", com::VT_DISPATCH}}, &CallDealdoc, {}},
          {kDispIdScan, "scan", {{"doc_in", com::VT_DISPATCH}}, &CallScan, {}},
          {kDispIdScannew,
           "scannew",
           {{"urls", com::VT_VARIANT}, {"inDoc", com::VT_DISPATCH}},
           &CallScannew,
           {}},
      }};
  return desc;
}

const com::CoClassDesc& ListFlashDesc() {
  static const com::CoClassDesc desc{CLASS_ListFlash, "ListFlash", kListFlashHelpString,
                                     com::TYPEFLAG_FCANCREATE, IID_IListFlash};
  return desc;
}

// Stores the addresses of the two descriptions above. Fetching them through their functions builds
// them first, whatever the order of static initialisation.
const com::TypeLibDesc& MycomTypeLibrary() {
  static const com::TypeLibDesc desc{
      LIBID_mycom,        "mycom",    kMycomHelpString,    kMycomMajorVersion,
      kMycomMinorVersion, kMycomLcid, {&IListFlashDesc()}, {&ListFlashDesc()}};
  return desc;
}

com::ComPtr<com::ITypeInfo> ListFlashTypeInfo() {
  return com::CreateTypeInfo(IListFlashDesc());
}

}  // namespace automation
