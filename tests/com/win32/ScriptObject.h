// A script object as a script engine hands it to an automation call: an IDispatch whose
// properties are read by name (a JScript array: "length" and the indexes "0", "1", ...).
#pragma once

#include <map>
#include <string>

#include "com/Automation.h"

namespace com_test {

class ScriptObject final : public IDispatch {
 public:
  // Sets a property; the object keeps its own copy of value.
  void Set(const std::wstring& name, const VARIANT& value) {
    VariantInit(&properties_[name]);
    VariantCopy(&properties_[name], const_cast<VARIANT*>(&value));
  }
  void SetText(const std::wstring& name, const wchar_t* text) {
    VARIANT v;
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = SysAllocString(text);
    Set(name, v);
    VariantClear(&v);
  }
  void SetInteger(const std::wstring& name, LONG value) { Set(name, com::IntegerVariant(value)); }
  ~ScriptObject() {
    for (auto& [name, value] : properties_) VariantClear(&value);
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }  // lives on the test's stack
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    if (count != 1) return DISP_E_UNKNOWNNAME;
    DISPID id = 1;
    for (const auto& [name, value] : properties_) {
      if (name == names[0]) {
        ids[0] = id;
        return S_OK;
      }
      ++id;
    }
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*,
                                   VARIANT* result, EXCEPINFO*, UINT*) override {
    if (!(flags & DISPATCH_PROPERTYGET) || id < 1 || id > static_cast<DISPID>(properties_.size()))
      return DISP_E_MEMBERNOTFOUND;
    auto it = properties_.begin();
    std::advance(it, id - 1);
    return VariantCopy(result, &it->second);
  }

 private:
  std::map<std::wstring, VARIANT> properties_;
  ULONG refs_ = 1;
};

}  // namespace com_test
