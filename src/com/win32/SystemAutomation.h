// The automation seam on Windows: the names of com/Automation.h bound to the system's own
// types and calls (ole32, oleaut32: BSTR, VARIANT, SAFEARRAY, EXCEPINFO, ITypeInfo, the thread's
// error object) and to the browser's document interfaces of <mshtml.h>. Texts cross this seam
// as UTF-16 BSTRs and are UTF-8 on this side. Apartment-bound, as the objects it serves.
#pragma once

#include "platform/win32/Win32Api.h"
// Win32Api.h leaves the OLE headers out of <windows.h>; they come here, with its macros undone.
#include <ole2.h>
#include <oleauto.h>
// clang-format off
#include <mshtml.h>
// clang-format on

// The platform layer names a few of its constants as the system does; the system's macros of
// those names would rename them in the code that uses both.
#undef WAIT_OBJECT_0
#undef WAIT_TIMEOUT
#undef SW_HIDE
#undef SW_SHOW
#undef HKEY_CLASSES_ROOT
#undef HKEY_CURRENT_USER
#undef WM_NULL
#undef WM_CLOSE
#undef WM_COPYDATA
#undef WM_USER

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Interface methods use the system's calling convention.
#define MOVIRO_COM_CALL STDMETHODCALLTYPE

namespace com {

using ::BSTR;
using ::DISPID;
using ::DISPPARAMS;
using ::EXCEPINFO;
using ::GUID;
using ::HRESULT;
using ::IClassFactory;
using ::IDispatch;
using ::IHTMLDocument2;
using ::IHTMLElement;
using ::IHTMLElementCollection;
using ::IHTMLLocation;
using ::IHTMLObjectElement;
using ::ITypeInfo;
using ::IUnknown;
using ::LCID;
using ::LONG;
using ::VARTYPE;

// The result codes are the system's macros; this namespace only keeps the code that names
// them the same on every system.
namespace results {}

using Variant = ::VARIANT;
using VariantArg = ::VARIANT;
using NameArray = ::LPOLESTR*;
using LockFlag = ::BOOL;
using RefCountValue = ::ULONG;

constexpr GUID kIidNull{};

template <class T>
GUID IidOf() {
  return __uuidof(T);
}

inline bool Succeeded(HRESULT hr) {
  return hr >= 0;
}
inline bool Failed(HRESULT hr) {
  return hr < 0;
}

// The Flash player control's dual interface; its movie is read late-bound (GetMovie).
struct IShockwaveFlash : public ::IDispatch {};

// A system BSTR from UTF-8 text; the caller frees it with SysFreeString.
BSTR MakeBstr(std::string_view utf8);
// The UTF-8 text of a BSTR (null is the empty text).
std::string FromBstr(BSTR text);

// A string out-parameter of an interface call, freed with it; its text is UTF-8.
class BstrOut {
 public:
  BstrOut() = default;
  BstrOut(const BstrOut&) = delete;
  BstrOut& operator=(const BstrOut&) = delete;
  ~BstrOut() { SysFreeString(value_); }
  BSTR* Put() {
    SysFreeString(value_);
    value_ = nullptr;
    return &value_;
  }
  std::string Text() const { return FromBstr(value_); }

 private:
  BSTR value_ = nullptr;
};

inline Variant IntegerVariant(std::int32_t value) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_I4;
  V_I4(&v) = value;
  return v;
}

// The texts of the elements of an array argument: a one-dimensional SAFEARRAY of VARIANT or
// BSTR (also passed by reference, as VBScript does), or a script array (an IDispatch with
// "length" and the indexes as property names, as JScript passes it). Raises EVariantTypeCast
// when value is no array or an element has no text.
std::vector<std::string> StringsOfArray(const VARIANT& value);

// The name of a kind as users see it in conversion errors ("Integer", "Dispatch", "Array").
std::string VariantTypeName(VARTYPE type);

// The Flash player control's movie property.
HRESULT GetMovie(IShockwaveFlash* player, BstrOut& movie);

// The thread's error object, as the system keeps it (CreateErrorInfo, SetErrorInfo).
struct ErrorInfo {
  GUID Guid;                // the interface that raised it
  std::string Source;       // ProgID of the raising class
  std::string Description;  // the error's message text
  std::uint32_t HelpContext = 0;
};
// Replaces the thread's error object; none clears it.
void SetErrorInfo(std::optional<ErrorInfo> info);
// Takes the thread's error object, leaving none behind.
std::optional<ErrorInfo> GetErrorInfo();

}  // namespace com

__CRT_UUID_DECL(com::IShockwaveFlash, 0xd27cdb6c, 0xae6d, 0x11cf, 0x96, 0xb8, 0x44, 0x45, 0x53,
                0x54, 0x00, 0x00)

#include "com/ComBase.h"
