// Small building block for automation objects implemented in this module: reference counting
// and QueryInterface for one primary interface (plus IUnknown and IDispatch).
#pragma once

#include "platform/ComHtmlDocument.h"

namespace automation {

template <class Primary>
class SimpleComObject : public platform::EarlyBoundOnly<Primary> {
 public:
  platform::HRESULT QueryInterface(const platform::GUID& iid, void** out) override {
    if (!out) return platform::E_POINTER;
    if (iid == platform::IUnknown::kIid || iid == platform::IDispatch::kIid ||
        iid == Primary::kIid) {
      *out = static_cast<Primary*>(this);
      this->AddRef();
      return platform::S_OK;
    }
    *out = nullptr;
    return platform::E_NOINTERFACE;
  }
  std::uint32_t AddRef() override { return refs_.Increment(); }
  std::uint32_t Release() override {
    const auto n = refs_.Decrement();
    if (n == 0) delete this;
    return n;
  }

 protected:
  virtual ~SimpleComObject() = default;

 private:
  platform::RefCount refs_;
};

// An automation object that offers nothing beyond IDispatch (a plain script object).
platform::ComPtr<platform::IDispatch> CreatePlainObject();

}  // namespace automation
