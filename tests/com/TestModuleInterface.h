// The one interface of the loader test module's object: a method that always fails and
// leaves the thread's error object behind, as an automation method does.
#pragma once

#include "com/Types.h"

namespace comtest {

inline constexpr com::GUID kClsidFailing = com::MakeGuid("{6A1F0C52-3B7E-4D21-9C0A-5E2B8F4D7A10}");

class IFailing : public com::IUnknown {
 public:
  static constexpr com::GUID kIid = com::MakeGuid("{6A1F0C52-3B7E-4D21-9C0A-5E2B8F4D7A11}");
  // Sets the thread's error object with description and returns E_FAIL.
  virtual com::HRESULT Fail(const char* description) = 0;

 protected:
  ~IFailing() = default;
};

}  // namespace comtest
