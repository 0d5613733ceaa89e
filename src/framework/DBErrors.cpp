// The framework's errors.
#include "framework/DBErrors.h"

namespace framework {

void Abort() {
  throw EAbort();
}

std::string FormatMessage(std::string_view pattern, std::string_view arg) {
  std::string text(pattern);
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, arg);
  return text;
}

void DatabaseError(const std::string& message) {
  throw EDatabaseError(message);
}

void DatabaseErrorFmt(std::string_view pattern, std::string_view arg) {
  throw EDatabaseError(FormatMessage(pattern, arg));
}

}  // namespace framework
