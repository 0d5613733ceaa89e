// The dataset framework's errors: EDatabaseError, which every refusal of a
// dataset or of the engine raises with its message text, and EAbort, the
// silent abort that ends an operation the user cancelled without a message.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace framework {

// Message texts of the dataset framework; "%s" is filled in by FormatMessage
// (in order, where a text has two).
inline constexpr char kDataSetClosed[] = "Cannot perform this operation on a closed dataset";
inline constexpr char kDataSetOpen[] = "Cannot perform this operation on an open dataset";
inline constexpr char kDataSetReadOnly[] = "Cannot modify a read-only dataset";
inline constexpr char kDataSetEmpty[] = "Cannot perform this operation on an empty dataset";
inline constexpr char kNotEditing[] = "Dataset not in edit or insert mode";
inline constexpr char kRecordNotFound[] = "Record not found or changed by another user";
inline constexpr char kFieldNotFound[] = "Field '%s' not found";
inline constexpr char kIndexNotFound[] = "Index '%s' not found";
inline constexpr char kFieldTypeMismatch[] = "Type mismatch for field '%s'";
inline constexpr char kFieldRequired[] = "Field '%s' must have a value";
inline constexpr char kFieldReadOnly[] = "Field '%s' cannot be modified";
inline constexpr char kFieldNoDataSet[] = "Field '%s' has no dataset";
inline constexpr char kFieldAccess[] = "Cannot access field '%s' as type %s";
inline constexpr char kInvalidValue[] = "'%s' is not a valid %s value";
inline constexpr char kFieldRange[] =
    "%s is not a valid value for field '%s'. The allowed range is %s";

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
// pattern with its first two "%s" replaced by arg1 and arg2.
std::string FormatMessage(std::string_view pattern, std::string_view arg1, std::string_view arg2);

// Throws EDatabaseError(message).
[[noreturn]] void DatabaseError(const std::string& message);
// Throws EDatabaseError(FormatMessage(pattern, arg)).
[[noreturn]] void DatabaseErrorFmt(std::string_view pattern, std::string_view arg);

}  // namespace framework
