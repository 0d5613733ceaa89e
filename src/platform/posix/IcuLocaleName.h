// The ICU locale name of the user's POSIX locale settings.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// "en_US.UTF-8@euro" -> "en_US"; "C", "POSIX" and empty -> "root".
std::string IcuLocaleFromPosix(std::string_view name);

// The ICU locale of one locale category: LC_ALL, then categoryVariable
// ("LC_COLLATE", "LC_NUMERIC", ...), then LANG; none set: "root".
std::string UserIcuLocale(const char* categoryVariable);

}  // namespace platform
