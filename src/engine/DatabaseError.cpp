// The engine's database error and its message formatting.
#include "engine/DatabaseError.h"

namespace engine {

std::string FormatMessage(std::string_view pattern, std::string_view arg) {
  std::string out(pattern);
  const auto at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, arg);
  return out;
}

void DatabaseError(const std::string& message) {
  throw EDatabaseError(message);
}

void DatabaseErrorFmt(std::string_view pattern, std::string_view arg) {
  throw EDatabaseError(FormatMessage(pattern, arg));
}

}  // namespace engine
