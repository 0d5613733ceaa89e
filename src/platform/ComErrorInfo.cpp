// Thread-local storage of the error object.
#include "platform/ComErrorInfo.h"

namespace platform {

namespace {
thread_local std::optional<ErrorInfo> threadError;
}

void SetErrorInfo(std::optional<ErrorInfo> info) {
  threadError = std::move(info);
}

std::optional<ErrorInfo> GetErrorInfo() {
  return std::exchange(threadError, std::nullopt);
}

}  // namespace platform
