// The dataset framework's errors: EDatabaseError, which every refusal of a
// dataset or of the engine raises with its message text, and EAbort, the
// silent abort that ends an operation the user cancelled without a message.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace framework {

class EDatabaseError : public std::runtime_error {
 public:
  explicit EDatabaseError(const std::string& message) : std::runtime_error(message) {}
};

// Raised to end an operation silently; boundaries that show errors ignore it.
class EAbort : public std::runtime_error {
 public:
  EAbort() : std::runtime_error("Operation aborted") {}
};

[[noreturn]] void Abort();

// pattern with its first "%s" replaced by arg (unchanged when it has none).
std::string FormatMessage(std::string_view pattern, std::string_view arg);

// Throws EDatabaseError(message).
[[noreturn]] void DatabaseError(const std::string& message);
// Throws EDatabaseError(FormatMessage(pattern, arg)).
[[noreturn]] void DatabaseErrorFmt(std::string_view pattern, std::string_view arg);

}  // namespace framework
