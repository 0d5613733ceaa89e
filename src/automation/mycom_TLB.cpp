// Descriptions of the "mycom" library; the method thunks call IListFlash directly.
#include "automation/mycom_TLB.h"

namespace automation {

using platform::HRESULT;
using platform::IUnknown;
using platform::Variant;

namespace {

IListFlash* Self(IUnknown* self) {
  return static_cast<IListFlash*>(self);
}

HRESULT CallDealdoc(IUnknown* self, const platform::MethodArgs& args) {
  return Self(self)->dealdoc(args[0]->AsDispatch());
}
HRESULT CallScan(IUnknown* self, const platform::MethodArgs& args) {
  return Self(self)->scan(args[0]->AsDispatch());
}
HRESULT CallScannew(IUnknown* self, const platform::MethodArgs& args) {
  return Self(self)->scannew(*args[0], args[1]->AsDispatch());
}

}  // namespace

const platform::InterfaceDesc& IListFlashDesc() {
  static const platform::InterfaceDesc desc{
      IID_IListFlash,
      "IListFlash",
      "Dispatch interface for oletest Object",
      platform::TYPEFLAG_FDUAL | platform::TYPEFLAG_FOLEAUTOMATION,
      platform::IDispatch::kIid,
      {
          {kDispIdDealdoc, "dealdoc", {{"doc_in", platform::VT_DISPATCH}}, &CallDealdoc, {}},
          {kDispIdScan, "scan", {{"doc_in", platform::VT_DISPATCH}}, &CallScan, {}},
          {kDispIdScannew,
           "scannew",
           {{"urls", platform::VT_VARIANT}, {"inDoc", platform::VT_DISPATCH}},
           &CallScannew,
           {}},
      }};
  return desc;
}

const platform::CoClassDesc& ListFlashDesc() {
  static const platform::CoClassDesc desc{CLASS_ListFlash, "ListFlash", "oletest Object",
                                          platform::TYPEFLAG_FCANCREATE, IID_IListFlash};
  return desc;
}

const platform::TypeLibDesc& MycomTypeLibrary() {
  static const platform::TypeLibDesc desc{
      LIBID_mycom, "mycom", "mycom Library", 1, 0, 1033, {&IListFlashDesc()}, {&ListFlashDesc()}};
  return desc;
}

}  // namespace automation
