// The message texts of the platform layer, in one table; "%s" is filled in with
// base::FormatText. Texts the operating system supplies (strerror, dlerror) are added to these.
#pragma once

#include <string_view>

namespace platform {

// Holds the wording of failures as compile-time string views, usable from each source file that
// includes it without a separate definition. A text with "%s" needs base::FormatText and one
// argument per marker; the others can be used as they stand. The nested registry_file group names
// only the problem: the registry parser puts the file and line in front and throws the result as
// an ERegistryException.
inline constexpr std::string_view kSharingViolation =
    "Cannot open file \"%s\": the file is being used by another process";
inline constexpr std::string_view kWindowWithoutClassName =
    "Cannot open a window without a class name";
inline constexpr std::string_view kEndpointPathTooLong = "Window endpoint path too long: '%s'";
inline constexpr std::string_view kMessageTableFull = "The registered message table '%s' is full";
inline constexpr std::string_view kRuntimeFolderNotPrivate =
    "Runtime folder '%s' is not a private folder of this user";
inline constexpr std::string_view kNamedEventClosed = "Named event '%s' is closed";
inline constexpr std::string_view kNamedEventWithoutName =
    "Cannot create a named event without a name";
inline constexpr std::string_view kCannotLoadModule = "Cannot load module %s: %s";
inline constexpr std::string_view kRegistryFileNotRegular =
    "Registry file '%s' is not a regular file";
inline constexpr std::string_view kTooManyLinks = "Too many levels of symbolic links at '%s'";
inline constexpr std::string_view kValueUnderRootKey = "Cannot store a value directly under %s";

// What is wrong at a line of a registry file ("<file>:<line>: " goes before it).
namespace registry_file {
inline constexpr std::string_view kUnterminatedString = "unterminated string";
inline constexpr std::string_view kTextAfterQuote = "text after the closing quote";
// Covers two spellings of a number: "dword:" with no digits, more than eight or a non-hex
// character, and "hex(4):" with a byte count other than four.
inline constexpr std::string_view kBadDword = "bad dword value";
// Used when no "):" follows "hex(", before the bytes themselves are looked at.
inline constexpr std::string_view kBadHexValue = "bad hex value";
inline constexpr std::string_view kUnsupportedValue = "unsupported value";
inline constexpr std::string_view kBadHexBytes = "bad hex bytes";
inline constexpr std::string_view kBadUtf16String = "bad UTF-16 string";
inline constexpr std::string_view kMissingHeader = "missing REGEDIT4 header";
inline constexpr std::string_view kUnterminatedKeyName = "unterminated key name";
inline constexpr std::string_view kKeyDeletionUnsupported = "key deletion is not supported";
inline constexpr std::string_view kUnknownRootKey = "unknown root key";
// Used for a value line that comes before the first key line.
inline constexpr std::string_view kValueOutsideKey = "value outside a key";
inline constexpr std::string_view kUnterminatedValueName = "unterminated value name";
inline constexpr std::string_view kExpectedKeyOrValue = "expected a key or a value";
inline constexpr std::string_view kExpectedEquals = "expected '='";
// The marker takes the type between the parentheses, so "hex(10):00" gives "unsupported value type
// hex(10)".
inline constexpr std::string_view kUnsupportedHexType = "unsupported value type hex(%s)";
}  // namespace registry_file

}  // namespace platform
