// The automation seam over the system's runtime: strings, array arguments, late-bound property
// reads and the thread's error object.
#include "com/win32/SystemAutomation.h"

#include <string>

#include "base/Text.h"
#include "com/Messages.h"

namespace com {

namespace {

using platform::win32::Narrow;
using platform::win32::Widen;

// Clears a VARIANT the system filled, on every way out.
class VariantHolder {
 public:
  VariantHolder() { VariantInit(&value); }
  // A copied holder would clear the same string, array or object reference a second time, so
  // copying is ruled out.
  VariantHolder(const VariantHolder&) = delete;
  VariantHolder& operator=(const VariantHolder&) = delete;
  ~VariantHolder() { VariantClear(&value); }
  VARIANT value;
};

[[noreturn]] void NotAnArray(VARTYPE type) {
  throw EVariantTypeCast(base::FormatText(kNotAnArray, {VariantTypeName(type)}));
}

[[noreturn]] void NotConvertible(VARTYPE type) {
  throw EVariantTypeCast(
      base::FormatText(kVariantNotConvertible, {VariantTypeName(type), "String"}));
}

// Reads a property by name; a failure result when the object has none of that name.
HRESULT GetProperty(IDispatch* object, const std::wstring& name, VARIANT* out) {
  // GetIDsOfNames takes a pointer to writable text, so it gets a private copy of the name.
  std::wstring text = name;
  LPOLESTR names[] = {text.data()};
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  // A property read without an index passes no arguments, hence the zeroed parameter block.
  DISPPARAMS none{};
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, out,
                        nullptr, nullptr);
}

// The text of one element: numbers in their invariant decimal form, "True"/"False", the string
// itself; objects, arrays and null have none.
std::string TextOf(const VARIANT& element) {
  const VARIANT* value = &element;
  // An element may be a reference to another VARIANT; one level is followed so that the checks
  // below see the kind of the value itself.
  if (V_VT(value) == (VT_BYREF | VT_VARIANT)) value = V_VARIANTREF(value);
  const VARTYPE type = V_VT(value);
  if (type == VT_EMPTY) return {};
  if (type == VT_BSTR) return FromBstr(V_BSTR(value));
  // Handled before the general conversion, which without its alphabetic flag would write a true
  // value as "-1".
  if (type == VT_BOOL) return V_BOOL(value) ? "True" : "False";
  if (type == VT_NULL || type == VT_DISPATCH || type == VT_UNKNOWN || (type & VT_ARRAY))
    NotConvertible(type);
  VariantHolder text;
  // The invariant locale keeps the text independent of the user's settings: 1.5 gives "1.5" even
  // where the decimal sign is a comma. The result goes into a separate holder, so the caller's
  // element stays unchanged.
  if (FAILED(VariantChangeTypeEx(&text.value, const_cast<VARIANT*>(value), LOCALE_INVARIANT, 0,
                                 VT_BSTR)))
    NotConvertible(type);
  return FromBstr(V_BSTR(&text.value));
}

std::vector<std::string> StringsOfSafeArray(SAFEARRAY* array, VARTYPE type) {
  // The mask removes the array flag and leaves the element kind: VT_ARRAY | VT_BSTR becomes
  // VT_BSTR.
  const VARTYPE element = type & VT_TYPEMASK;
  if (!array || SafeArrayGetDim(array) != 1 || (element != VT_VARIANT && element != VT_BSTR))
    NotAnArray(type);
  LONG lower = 0;
  LONG upper = -1;
  CheckHresult(SafeArrayGetLBound(array, 1, &lower), "SafeArrayGetLBound");
  CheckHresult(SafeArrayGetUBound(array, 1, &upper), "SafeArrayGetUBound");
  std::vector<std::string> texts;
  // An empty array reports an upper bound one below its lower bound, so the loop does not run and
  // the result is empty.
  for (LONG i = lower; i <= upper; ++i) {
    if (element == VT_VARIANT) {
      // SafeArrayGetElement hands out a copy that the caller must free. A fresh holder in each
      // round frees it even when TextOf throws.
      VariantHolder item;
      CheckHresult(SafeArrayGetElement(array, &i, &item.value), "SafeArrayGetElement");
      texts.push_back(TextOf(item.value));
    } else {
      // For a BSTR array the copy is a bare string, so BstrOut owns it instead of a VARIANT
      // holder.
      BstrOut item;
      CheckHresult(SafeArrayGetElement(array, &i, item.Put()), "SafeArrayGetElement");
      texts.push_back(item.Text());
    }
  }
  return texts;
}

// A script array: "length", then the elements under their indexes as names.
std::vector<std::string> StringsOfScriptArray(IDispatch* array) {
  VariantHolder length;
  if (!array || FAILED(GetProperty(array, L"length", &length.value))) NotAnArray(VT_DISPATCH);
  VariantHolder count;
  // A script engine may report the length in another numeric kind, so it is converted first: a
  // double 3.0 counts as 3. A length that does not convert, or is negative, means the object is
  // not taken as an array.
  if (FAILED(VariantChangeType(&count.value, &length.value, 0, VT_I4)) || V_I4(&count.value) < 0)
    NotAnArray(VT_DISPATCH);
  std::vector<std::string> texts;
  for (LONG i = 0; i < V_I4(&count.value); ++i) {
    VariantHolder item;
    // A hole in the array reads as empty.
    if (SUCCEEDED(GetProperty(array, std::to_wstring(i), &item.value)))
      texts.push_back(TextOf(item.value));
    else
      texts.emplace_back();
  }
  return texts;
}

}  // namespace

BSTR MakeBstr(std::string_view utf8) {
  const std::wstring wide = Widen(utf8);
  // The length is passed explicitly, so zero characters inside the text are kept; FromBstr reads
  // the stored length for the same reason. The result is null when the allocation fails.
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

std::string FromBstr(BSTR text) {
  if (!text) return {};
  return Narrow(std::wstring_view(text, SysStringLen(text)));
}

std::vector<std::string> StringsOfArray(const VARIANT& argument) {
  const VARIANT* value = &argument;
  if (V_VT(value) == (VT_BYREF | VT_VARIANT)) value = V_VARIANTREF(value);
  const VARTYPE type = V_VT(value);
  // The array bit is tested first because it is combined with an element kind. The by-reference
  // bit only decides how the SAFEARRAY pointer is fetched and is removed before the kind is passed
  // on.
  if (type & VT_ARRAY)
    return StringsOfSafeArray((type & VT_BYREF) ? *V_ARRAYREF(value) : V_ARRAY(value),
                              static_cast<VARTYPE>(type & ~VT_BYREF));
  if (type == VT_DISPATCH) return StringsOfScriptArray(V_DISPATCH(value));
  if (type == (VT_BYREF | VT_DISPATCH)) return StringsOfScriptArray(*V_DISPATCHREF(value));
  NotAnArray(static_cast<VARTYPE>(type & ~VT_BYREF));
}

std::string VariantTypeName(VARTYPE type) {
  // The mask drops the by-reference flag along with the array flag, so a reference to a VT_I4
  // array is also named "Array Integer".
  if (type & VT_ARRAY) return "Array " + VariantTypeName(static_cast<VARTYPE>(type & VT_TYPEMASK));
  switch (type & VT_TYPEMASK) {
    case VT_EMPTY:
      return "Empty";
    case VT_NULL:
      return "Null";
    case VT_I2:
      return "Smallint";
    case VT_I4:
    case VT_INT:
      return "Integer";
    case VT_R4:
      return "Single";
    case VT_R8:
      return "Double";
    case VT_CY:
      return "Currency";
    case VT_DATE:
      return "Date";
    case VT_BSTR:
      return "OleStr";
    case VT_DISPATCH:
      return "Dispatch";
    case VT_ERROR:
      return "Error";
    case VT_BOOL:
      return "Boolean";
    case VT_VARIANT:
      return "Variant";
    case VT_UI1:
      return "Byte";
    case VT_I8:
      return "Int64";
    default:
      return "Unknown";
  }
}

HRESULT GetMovie(IShockwaveFlash* player, BstrOut& movie) {
  VariantHolder value;
  HRESULT hr = GetProperty(player, L"Movie", &value.value);
  if (FAILED(hr)) return hr;
  VariantHolder text;
  // The property may arrive as a kind other than text, so it is converted into a second VARIANT,
  // whose string is then handed to movie without another copy.
  hr = VariantChangeType(&text.value, &value.value, 0, VT_BSTR);
  if (FAILED(hr)) return hr;
  *movie.Put() = V_BSTR(&text.value);
  V_VT(&text.value) = VT_EMPTY;  // the BSTR now belongs to movie
  return S_OK;
}

void SetErrorInfo(std::optional<ErrorInfo> info) {
  if (!info) {
    ::SetErrorInfo(0, nullptr);
    return;
  }
  ICreateErrorInfo* create = nullptr;
  // When no error object can be created, the thread keeps whatever error it had before.
  if (FAILED(CreateErrorInfo(&create))) return;
  // The setters take pointers to writable text, so both strings are held in local variables for
  // the calls.
  std::wstring source = Widen(info->Source);
  std::wstring description = Widen(info->Description);
  create->SetGUID(info->Guid);
  create->SetSource(source.data());
  create->SetDescription(description.data());
  create->SetHelpContext(info->HelpContext);
  IErrorInfo* error = nullptr;
  if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&error)))) {
    ::SetErrorInfo(0, error);
    // The thread's slot holds its own reference, so the one obtained from QueryInterface is given
    // back here.
    error->Release();
  }
  create->Release();
}

std::optional<ErrorInfo> GetErrorInfo() {
  IErrorInfo* error = nullptr;
  // The system call answers S_FALSE when the thread has no error object, so success alone is not
  // enough and S_OK is required.
  if (::GetErrorInfo(0, &error) != S_OK || !error) return std::nullopt;
  ErrorInfo info{};
  error->GetGUID(&info.Guid);
  BstrOut source;
  BstrOut description;
  error->GetSource(source.Put());
  error->GetDescription(description.Put());
  // Read through a DWORD local because the call wants a pointer to that type, while the field is a
  // std::uint32_t.
  DWORD helpContext = 0;
  error->GetHelpContext(&helpContext);
  // The call above passed ownership of the object to this function; it is released once the fields
  // have been read. The strings live on in their BstrOut holders.
  error->Release();
  info.Source = source.Text();
  info.Description = description.Text();
  info.HelpContext = helpContext;
  return info;
}

}  // namespace com
