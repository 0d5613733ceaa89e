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

std::string FormatMessage(std::string_view pattern, std::string_view arg1, std::string_view arg2) {
  std::string text(pattern);
  const size_t first = text.find("%s");
  if (first == std::string::npos) return text;
  text.replace(first, 2, arg1);
  // The search resumes behind the inserted arg1, so a "%s" inside arg1 stays text and is not taken
  // for the second placeholder. With "'%s' is not a valid %s value", "abc" and "Integer" the
  // result is "'abc' is not a valid Integer value".
  const size_t second = text.find("%s", first + arg1.size());
  if (second != std::string::npos) text.replace(second, 2, arg2);
  return text;
}

void DatabaseError(const std::string& message) {
  throw EDatabaseError(message);
}

void DatabaseErrorFmt(std::string_view pattern, std::string_view arg) {
  throw EDatabaseError(FormatMessage(pattern, arg));
}

}  // namespace framework
