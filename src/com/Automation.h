// The names the module's automation code is written against, one set for every system: this
// tree's own runtime (com/Types.h, Variant.h, Dispatch.h, ErrorInfo.h, HtmlDocument.h) where
// the system has none, and the system's own types and calls (ole32, oleaut32, the browser's
// document interfaces) on Windows, in com/win32/SystemAutomation.h. Code that uses result codes
// writes `using namespace com::results;` and names them without the namespace, as the system's
// headers make some of them macros.
#pragma once

#ifdef _WIN32
#include "com/win32/SystemAutomation.h"
#else
#include <string>
#include <vector>

#include "com/Dispatch.h"
#include "com/ErrorInfo.h"
#include "com/HtmlDocument.h"
#include "com/Variant.h"

namespace com {

// How a VARIANT parameter of an interface method arrives.
using VariantArg = const Variant&;
// The member names of IDispatch::GetIDsOfNames.
using NameArray = const char16_t* const*;
// The flag of IClassFactory::LockServer.
using LockFlag = bool;
// The 32-bit integer of the browser's interfaces.
using LONG = std::int32_t;

// A string out-parameter of an interface call; its text is UTF-8.
class BstrOut {
 public:
  BSTR* Put() {
    value_.clear();
    return &value_;
  }
  std::string Text() const { return FromBstr(value_); }

 private:
  BSTR value_;
};

inline Variant IntegerVariant(std::int32_t value) {
  return Variant(value);
}

// The texts of the elements of a one-dimensional array of variants, from its lower to its
// upper bound. Raises EVariantTypeCast when value is no array or an element has no text.
std::vector<std::string> StringsOfArray(VariantArg value);

// The Flash player control's movie property.
inline HRESULT GetMovie(IShockwaveFlash* player, BstrOut& movie) {
  return player->get_Movie(movie.Put());
}

}  // namespace com
#endif
