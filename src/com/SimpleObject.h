// Small building block for automation objects: reference counting and QueryInterface for one
// primary interface (plus IUnknown and IDispatch).
#pragma once

#include "com/Dispatch.h"

namespace com {

template <class Primary>
class SimpleObject : public RefCounted<EarlyBoundOnly<Primary>> {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return QueryInterfaceAs(static_cast<Primary*>(this), iid,
                            {IUnknown::kIid, IDispatch::kIid, Primary::kIid}, out);
  }
};

}  // namespace com
