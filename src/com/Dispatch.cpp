// Type information answered from a description table, and calls by name.
#include "com/Dispatch.h"

#include <algorithm>

#include "base/Text.h"
#include "com/ErrorInfo.h"
#include "com/Messages.h"

namespace com {

namespace {

// Implements both ends of a late-bound call. InvokeMethod turns a name into an id with
// GetIDsOfNames, passes the arguments in reverse and raises EComError for failures. TypeInfo
// answers name lookups and calls from an InterfaceDesc table: its Invoke checks the arguments,
// puts them back in declared order and runs the member's thunk. A failing method's details go from
// the thread's error object into EXCEPINFO, and from there into the exception InvokeMethod throws.
bool SameNameIgnoringAsciiCase(std::u16string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i];
    // Going through unsigned char widens byte 0xE9 to 0x00E9; where char is signed, a direct
    // conversion would give 0xFFE9.
    char16_t y = static_cast<unsigned char>(b[i]);
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x != y) return false;
  }
  return true;
}

// Checks one argument against its parameter kind: the argument itself when it fits, a
// converted value kept in storage when it converts, null when it does not.
const Variant* CoerceArgument(const Variant& arg, VARTYPE want, Variant& storage) {
  if (want == VT_VARIANT || arg.Type() == want) return &arg;
  // An empty variant for an object parameter is the one case converted, to a null object pointer.
  // Any other kind must match exactly, so VT_I4 for a VT_BSTR parameter is refused.
  if (want == VT_DISPATCH && arg.Type() == VT_EMPTY) {
    storage = Variant(static_cast<IDispatch*>(nullptr));
    return &storage;
  }
  return nullptr;
}

class TypeInfo final : public RefCounted<ITypeInfo> {
 public:
  explicit TypeInfo(const InterfaceDesc& desc) : desc_(desc) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return QueryInterfaceAs(static_cast<ITypeInfo*>(this), iid, {IUnknown::kIid, ITypeInfo::kIid},
                            out);
  }

  const InterfaceDesc& Description() override { return desc_; }

  HRESULT GetDocumentation(DISPID id, BSTR* name, BSTR* docString,
                           std::uint32_t* helpContext) override {
    std::string n, doc;
    if (id == MEMBERID_NIL) {
      n = desc_.Name;
      doc = desc_.HelpString;
    } else {
      const FuncDesc* f = Find(id);
      if (!f) return TYPE_E_ELEMENTNOTFOUND;
      n = f->Name;
      doc = f->HelpString;
    }
    if (name) *name = ToBstr(n);
    if (docString) *docString = ToBstr(doc);
    if (helpContext) *helpContext = 0;
    return S_OK;
  }

  HRESULT GetIDsOfNames(const char16_t* const* names, std::uint32_t count, DISPID* ids) override {
    if (count == 0) return S_OK;
    if (!names || !ids) return E_POINTER;
    for (std::uint32_t i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    const FuncDesc* f = nullptr;
    // The loop runs on after a match, so of two functions with the same name the later one wins. A
    // null first name matches nothing.
    for (const auto& candidate : desc_.Funcs)
      if (names[0] && SameNameIgnoringAsciiCase(names[0], candidate.Name)) f = &candidate;
    if (!f) return DISP_E_UNKNOWNNAME;
    ids[0] = f->Id;
    // Further names are parameter names; their ids are their positions.
    HRESULT hr = S_OK;
    for (std::uint32_t i = 1; i < count; ++i) {
      for (std::size_t p = 0; p < f->Params.size(); ++p)
        if (names[i] && SameNameIgnoringAsciiCase(names[i], f->Params[p].Name))
          ids[i] = static_cast<DISPID>(p);
      if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
  }

  HRESULT Invoke(IUnknown* instance, DISPID id, std::uint16_t flags, DISPPARAMS* params,
                 Variant* result, EXCEPINFO* excepInfo, std::uint32_t* argErr) override {
    if (!instance) return E_INVALIDARG;
    const FuncDesc* f = Find(id);
    if (!f || !(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
    DISPPARAMS none;
    if (!params) params = &none;
    if (params->NamedArgCount != 0) return DISP_E_NONAMEDARGS;
    if (params->ArgCount != f->Params.size()) return DISP_E_BADPARAMCOUNT;
    if (params->ArgCount != 0 && !params->Args) return E_INVALIDARG;
    // Sized before the loop because args may point at these elements until the thunk returns;
    // growing the vector later could leave those pointers dangling.
    std::vector<Variant> converted(f->Params.size());
    MethodArgs args(f->Params.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
      // With three parameters, i = 0 reads slot 2 and i = 2 reads slot 0. On a mismatch argErr
      // receives this reversed slot, not the declared position.
      const std::uint32_t slot = params->ArgCount - 1 - static_cast<std::uint32_t>(i);
      args[i] = CoerceArgument(params->Args[slot], f->Params[i].Type, converted[i]);
      if (!args[i]) {
        if (argErr) *argErr = slot;
        return DISP_E_TYPEMISMATCH;
      }
    }
    const HRESULT hr = f->Call(instance, args);
    // A thunk hands back only a result code, so the caller's result becomes an empty variant
    // whether or not the call succeeded.
    if (result) *result = Variant();
    if (Succeeded(hr) || !excepInfo) return hr;
    *excepInfo = EXCEPINFO{};
    // Keeps the method's own code, since the return value becomes DISP_E_EXCEPTION even when no
    // error object was set.
    excepInfo->Scode = hr;
    if (auto info = GetErrorInfo()) {
      excepInfo->Source = ToBstr(info->Source);
      excepInfo->Description = ToBstr(info->Description);
      excepInfo->HelpContext = info->HelpContext;
    }
    return DISP_E_EXCEPTION;
  }

 private:
  const FuncDesc* Find(DISPID id) const {
    for (const auto& f : desc_.Funcs)
      if (f.Id == id) return &f;
    return nullptr;
  }

  const InterfaceDesc& desc_;
};

}  // namespace

ComPtr<ITypeInfo> CreateTypeInfo(const InterfaceDesc& desc) {
  // The count starts at zero and this constructor adds the first reference; Attach would leave it
  // at zero.
  return ComPtr<ITypeInfo>(new TypeInfo(desc));
}

Variant InvokeMethod(IDispatch* object, std::string_view name, std::vector<Variant> args) {
  if (!object) throw EComError(E_POINTER, base::FormatText(kNoObjectToCall, {name}));
  const BSTR wide = ToBstr(name);
  const char16_t* names[] = {wide.c_str()};
  DISPID id = DISPID_UNKNOWN;
  const HRESULT found = object->GetIDsOfNames(kIidNull, names, 1, 0, &id);
  if (Failed(found)) throw EComError(found, base::FormatText(kUnknownMethod, {name}));
  std::reverse(args.begin(), args.end());
  DISPPARAMS params;
  params.Args = args.data();
  params.ArgCount = static_cast<std::uint32_t>(args.size());
  Variant result;
  EXCEPINFO excep;
  std::uint32_t argErr = 0;
  const HRESULT hr =
      object->Invoke(id, kIidNull, 0, DISPATCH_METHOD, &params, &result, &excep, &argErr);
  // Must come before CheckHresult, which would report DISP_E_EXCEPTION itself and lose the
  // method's own code and description.
  if (hr == DISP_E_EXCEPTION)
    throw EComError(excep.Scode, FromBstr(excep.Description), excep.HelpContext);
  CheckHresult(hr, "Call of " + std::string(name));
  return result;
}

}  // namespace com
