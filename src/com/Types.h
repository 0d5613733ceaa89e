// Core types of the in-process automation layer: result codes, GUIDs, the reference-counted
// base interfaces and the smart pointer that holds them. Objects are apartment-bound: an
// interface pointer is used only on the thread that obtained it.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

// Interface methods use the compiler's own calling convention here.
#define MOVIRO_COM_CALL

namespace com {

using HRESULT = std::int32_t;

constexpr HRESULT MakeHresult(std::uint32_t code) {
  return static_cast<HRESULT>(code);
}
constexpr bool Succeeded(HRESULT hr) {
  return hr >= 0;
}
constexpr bool Failed(HRESULT hr) {
  return hr < 0;
}

// The result codes; `using namespace com::results` names them where the system's own may be
// macros of the same names.
inline namespace results {
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MakeHresult(0x80004001);
constexpr HRESULT E_NOINTERFACE = MakeHresult(0x80004002);
constexpr HRESULT E_POINTER = MakeHresult(0x80004003);
constexpr HRESULT E_FAIL = MakeHresult(0x80004005);
constexpr HRESULT E_UNEXPECTED = MakeHresult(0x8000FFFF);
constexpr HRESULT E_OUTOFMEMORY = MakeHresult(0x8007000E);
constexpr HRESULT E_INVALIDARG = MakeHresult(0x80070057);
constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHresult(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHresult(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHresult(0x80040154);
constexpr HRESULT SELFREG_E_CLASS = MakeHresult(0x80040201);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeHresult(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHresult(0x80020003);
constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHresult(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = MakeHresult(0x80020006);
constexpr HRESULT DISP_E_NONAMEDARGS = MakeHresult(0x80020007);
constexpr HRESULT DISP_E_BADVARTYPE = MakeHresult(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = MakeHresult(0x80020009);
constexpr HRESULT DISP_E_BADINDEX = MakeHresult(0x8002000B);
constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeHresult(0x8002000E);
constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = MakeHresult(0x8002802B);
}  // namespace results

// A 128-bit interface, class or library identifier.
struct GUID {
  std::uint32_t Data1 = 0;
  std::uint16_t Data2 = 0;
  std::uint16_t Data3 = 0;
  std::uint8_t Data4[8] = {};

  friend constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.Data4[i] != b.Data4[i]) return false;
    return true;
  }
};

// Strings of the automation layer (BSTR) are UTF-16; the rest of the system keeps UTF-8.
using BSTR = std::u16string;
BSTR ToBstr(std::string_view utf8);
std::string FromBstr(std::u16string_view utf16);

// What AddRef and Release return, and the identifier of an interface type.
using RefCountValue = std::uint32_t;
template <class T>
constexpr GUID IidOf() {
  return T::kIid;
}

}  // namespace com

#include "com/ComBase.h"

namespace com {

// The base of every interface: identity, reference counting and interface discovery.
// Interfaces carry their identifier as the static member kIid.
class IUnknown {
 public:
  static constexpr GUID kIid = MakeGuid("{00000000-0000-0000-C000-000000000046}");
  // On success stores an added reference in *out; E_NOINTERFACE (and *out = nullptr) otherwise.
  virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
 public:
  static constexpr GUID kIid = MakeGuid("{00000001-0000-0000-C000-000000000046}");
  // A new object; outer must be null (no aggregation across this boundary).
  virtual HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** out) = 0;
  virtual HRESULT LockServer(bool lock) = 0;

 protected:
  ~IClassFactory() = default;
};

}  // namespace com
