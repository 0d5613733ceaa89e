// Thread-local storage of the error object.
#include "com/ErrorInfo.h"

namespace com {

namespace {
thread_local std::optional<ErrorInfo> threadError;
}

void SetErrorInfo(std::optional<ErrorInfo> info) {
  threadError = std::move(info);
}

std::optional<ErrorInfo> GetErrorInfo() {
  return std::exchange(threadError, std::nullopt);
}

}  // namespace com
