// The part of the browser's HTML document object model that the movie scan reads, as automation
// interfaces: the document with its element collection and location, elements, object elements
// and the Flash player control's movie property. Strings are BSTR; every call returns a result
// code, and an out-pointer left null means "none".
#pragma once

#include "com/Dispatch.h"

namespace com {

class IHTMLElementCollection;
class IHTMLLocation;

class IHTMLDocument2 : public IDispatch {
 public:
  static constexpr GUID kIid = MakeGuid("{332C4425-26CB-11D0-B483-00C04FD90119}");
  virtual HRESULT get_all(IHTMLElementCollection** out) = 0;
  virtual HRESULT get_location(IHTMLLocation** out) = 0;

 protected:
  ~IHTMLDocument2() = default;
};

class IHTMLElementCollection : public IDispatch {
 public:
  static constexpr GUID kIid = MakeGuid("{3050F21F-98B5-11CF-BB82-00AA00BDCE0B}");
  virtual HRESULT get_length(std::int32_t* out) = 0;
  // The entry selected by name and index; with both the integer i, the entry at position i.
  virtual HRESULT item(const Variant& name, const Variant& index, IDispatch** out) = 0;

 protected:
  ~IHTMLElementCollection() = default;
};

class IHTMLElement : public IDispatch {
 public:
  static constexpr GUID kIid = MakeGuid("{3050F1FF-98B5-11CF-BB82-00AA00BDCE0B}");
  virtual HRESULT get_tagName(BSTR* out) = 0;

 protected:
  ~IHTMLElement() = default;
};

class IHTMLObjectElement : public IDispatch {
 public:
  static constexpr GUID kIid = MakeGuid("{3050F24F-98B5-11CF-BB82-00AA00BDCE0B}");
  // The embedded control's automation object; null when there is none.
  virtual HRESULT get_object(IDispatch** out) = 0;

 protected:
  ~IHTMLObjectElement() = default;
};

class IHTMLLocation : public IDispatch {
 public:
  static constexpr GUID kIid = MakeGuid("{163BB1E0-6E00-11CF-837A-48DC04C10000}");
  virtual HRESULT get_href(BSTR* out) = 0;

 protected:
  ~IHTMLLocation() = default;
};

class IShockwaveFlash : public IDispatch {
 public:
  static constexpr GUID kIid = MakeGuid("{D27CDB6C-AE6D-11CF-96B8-444553540000}");
  virtual HRESULT get_Movie(BSTR* out) = 0;

 protected:
  ~IShockwaveFlash() = default;
};

// Answers IDispatch for objects that are only called early-bound: no type information,
// no late-bound members.
template <class Interface>
class EarlyBoundOnly : public Interface {
 public:
  HRESULT GetTypeInfoCount(std::uint32_t* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(std::uint32_t, LCID, ITypeInfo** out) override {
    if (out) *out = nullptr;
    return DISP_E_BADINDEX;
  }
  HRESULT GetIDsOfNames(const GUID&, const char16_t* const*, std::uint32_t count, LCID,
                        DISPID* ids) override {
    for (std::uint32_t i = 0; ids && i < count; ++i) ids[i] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT Invoke(DISPID, const GUID&, LCID, std::uint16_t, DISPPARAMS*, Variant*, EXCEPINFO*,
                 std::uint32_t*) override {
    return DISP_E_MEMBERNOTFOUND;
  }

 protected:
  ~EarlyBoundOnly() = default;
};

}  // namespace com
