// The error of page scanning: a failing document call or a document that does not offer
// what the scan needs. It carries the 32-bit result code of the failing call so that the
// automation boundary can hand it back to the caller unchanged.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace scan {

// Result codes used by the document bindings (same values as the automation layer's).
constexpr int32_t kE_NOINTERFACE = static_cast<int32_t>(0x80004002u);
constexpr int32_t kE_FAIL = static_cast<int32_t>(0x80004005u);
constexpr int32_t kE_OUTOFMEMORY = static_cast<int32_t>(0x8007000Eu);

class EScanError : public std::runtime_error {
 public:
  // hresult is negative (a failure code).
  EScanError(const std::string& message, int32_t hresult)
      : std::runtime_error(message), hresult_(hresult) {}
  int32_t HResult() const { return hresult_; }

 private:
  int32_t hresult_;
};

}  // namespace scan
