// The engine's database error: every refusal of the engine carries one of its
// fixed message texts, with the name concerned filled in where the text has "%s".
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

class EDatabaseError : public std::runtime_error {
 public:
  explicit EDatabaseError(const std::string& message) : std::runtime_error(message) {}
};

// Returns pattern with its first "%s" replaced by arg (pattern unchanged when
// it has none).
std::string FormatMessage(std::string_view pattern, std::string_view arg);

// Throws EDatabaseError(message).
[[noreturn]] void DatabaseError(const std::string& message);

// Throws EDatabaseError(FormatMessage(pattern, arg)).
[[noreturn]] void DatabaseErrorFmt(std::string_view pattern, std::string_view arg);

}  // namespace engine
