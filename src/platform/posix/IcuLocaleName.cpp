// The user's locale names as ICU spells them.
#include "platform/posix/IcuLocaleName.h"

#include <cstdlib>

namespace platform {

// Derives an ICU locale name from the first non-empty environment variable, cutting off codeset
// and modifier.
std::string IcuLocaleFromPosix(std::string_view name) {
  const size_t cut = name.find_first_of(".@");
  if (cut != std::string_view::npos) name = name.substr(0, cut);
  // Tested after the cut, so "C.UTF-8" also becomes "root".
  if (name.empty() || name == "C" || name == "POSIX") return "root";
  return std::string(name);
}

std::string UserIcuLocale(const char* categoryVariable) {
  for (const char* var : {"LC_ALL", categoryVariable, "LANG"}) {
    const char* v = std::getenv(var);
    // The first non-empty variable decides: LC_ALL=C gives "root" even when LANG is de_DE.
    if (v != nullptr && *v != '\0') return IcuLocaleFromPosix(v);
  }
  return "root";
}

}  // namespace platform
