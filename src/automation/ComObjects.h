// Small building block for automation objects implemented in this module: reference counting
// and QueryInterface for one primary interface (plus IUnknown and IDispatch).
#pragma once

#include "platform/ComHtmlDocument.h"

namespace automation {

template <class Primary>
class SimpleComObject : public platform::RefCounted<platform::EarlyBoundOnly<Primary>> {
 public:
  platform::HRESULT QueryInterface(const platform::GUID& iid, void** out) override {
    return platform::QueryInterfaceAs(
        static_cast<Primary*>(this), iid,
        {platform::IUnknown::kIid, platform::IDispatch::kIid, Primary::kIid}, out);
  }
};

// An automation object that offers nothing beyond IDispatch (a plain script object).
platform::ComPtr<platform::IDispatch> CreatePlainObject();

}  // namespace automation
