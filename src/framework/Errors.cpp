// The framework's errors.
#include "framework/Errors.h"

namespace framework {

namespace {

// Fills the markers of the constant message texts and throws the result as the matching exception
// type; Replace changes the first marker it finds and returns text without one unchanged.
std::string Replace(std::string text, std::string_view marker, std::string_view value) {
  const auto at = text.find(marker);
  if (at != std::string::npos) text.replace(at, marker.size(), value);
  return text;
}

}  // namespace

std::string AssignErrorText(std::string_view sourceClass, std::string_view targetClass) {
  // The inner call uses up the first %s, leaving the second for the target.
  return Replace(Replace(std::string(kAssignError), "%s", sourceClass), "%s", targetClass);
}

void ListIndexError(long long index) {
  throw EListError(Replace(std::string(kListIndexError), "%d", std::to_string(index)));
}

void AssignError(std::string_view sourceClass, std::string_view targetClass) {
  throw EConvertError(AssignErrorText(sourceClass, targetClass));
}

}  // namespace framework
