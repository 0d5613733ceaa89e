// The message texts of the automation runtime, in one table; "%s" is filled in with
// base::FormatText.
#pragma once

#include <string_view>

namespace com {

// Holes are filled strictly by position, so the number and order of the %s in a text must agree
// with the argument list at each place that uses it.
inline constexpr std::string_view kNoObjectToCall = "No object to call %s on";
inline constexpr std::string_view kUnknownMethod = "Unknown method %s";
// The module path comes first, then the reason its attach function returned.
inline constexpr std::string_view kModuleStartUpFailed = "Start-up of module %s failed: %s";
inline constexpr std::string_view kModuleLacksExport = "Module %s does not export %s";
inline constexpr std::string_view kClassNotRegistered = "Class not registered: %s";
inline constexpr std::string_view kNoServerForClass = "No server registered for class %s";
// Takes the call's name, then eight hex digits without prefix: E_FAIL reads "Call of X failed
// (0x80004005)".
inline constexpr std::string_view kCallFailed = "%s failed (0x%s)";
inline constexpr std::string_view kNotAnArray = "Variant of type (%s) is not an array";
inline constexpr std::string_view kArrayIndexOutOfBounds = "Array index out of bounds";
inline constexpr std::string_view kVariantTypeMismatch = "Variant of type (%s) is not of type (%s)";
inline constexpr std::string_view kVariantNotConvertible =
    "Could not convert variant of type (%s) into type (%s)";

}  // namespace com
