// The framework's own errors and their message texts: list indexes out of
// range, assignments between items of unrelated classes.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace framework {

// Message texts; "%d" and "%s" are filled in by the raising helpers below.
inline constexpr std::string_view kListIndexError = "List index out of bounds (%d)";
inline constexpr std::string_view kAssignError = "Cannot assign a %s to a %s";
inline constexpr std::string_view kDuplicateName = "A component named %s already exists";

// Raised for an index outside a list.
class EListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raised when one object cannot take the values of another.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raised when a component name is already taken among the owner's components.
class EComponentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The assignment refusal text for a source and target class name.
std::string AssignErrorText(std::string_view sourceClass, std::string_view targetClass);

// Throws EListError with kListIndexError for index.
[[noreturn]] void ListIndexError(long long index);
// Throws EConvertError with kAssignError for the two class names.
[[noreturn]] void AssignError(std::string_view sourceClass, std::string_view targetClass);

}  // namespace framework
