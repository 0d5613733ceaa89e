// The in-memory model of the per-user registry: keys under the root keys, each
// with typed values. Key and value names compare without regard to (ASCII)
// case and keep the spelling they were created with. Not thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class RootKey { HKEY_CLASSES_ROOT, HKEY_CURRENT_USER };

// The text of a root key as it appears in the registry file.
std::string_view RootKeyName(RootKey root);
std::optional<RootKey> RootKeyFromName(std::string_view name);

// Value types, numbered like the operating system's REG_* codes.
enum class RegistryValueType : uint32_t {
  rdString = 1,        // REG_SZ
  rdExpandString = 2,  // REG_EXPAND_SZ, kept unexpanded
  rdBinary = 3,        // REG_BINARY
  rdInteger = 4,       // REG_DWORD
};

struct RegistryValue {
  RegistryValueType Type = RegistryValueType::rdString;
  std::string Text;            // rdString, rdExpandString (UTF-8)
  uint32_t Number = 0;         // rdInteger
  std::vector<uint8_t> Bytes;  // rdBinary

  static RegistryValue String(std::string text);
  static RegistryValue ExpandString(std::string text);
  static RegistryValue Integer(uint32_t number);
  static RegistryValue Binary(std::vector<uint8_t> bytes);

  bool operator==(const RegistryValue&) const = default;
};

enum class RegistryErrorKind {
  BadFile,          // the registry file does not parse
  Io,               // the registry file cannot be read or written
  InvalidDataType,  // a value has another type than the caller asked for
  BadName,          // a key path, value name or text that cannot be stored
};

class ERegistryException : public std::runtime_error {
 public:
  ERegistryException(RegistryErrorKind kind, const std::string& message)
      : std::runtime_error(message), kind_(kind) {}
  RegistryErrorKind Kind() const { return kind_; }

 private:
  RegistryErrorKind kind_;
};

// A key path is split at backslashes; a leading or trailing backslash and
// empty components are ignored ("\SoftWare\moviro\" is "SoftWare\moviro").
std::vector<std::string> SplitKeyPath(std::string_view path);

class RegistryTree {
 public:
  struct Key {
    RootKey Root = RootKey::HKEY_CURRENT_USER;
    std::string Name;  // full path below the root, as first spelled
    // Values in insertion order; "" is the key's default value.
    std::vector<std::pair<std::string, RegistryValue>> Values;
  };

  bool KeyExists(RootKey root, std::string_view path) const;
  // Creates the key and every missing parent; returns false when it existed.
  bool CreateKey(RootKey root, std::string_view path);
  // Removes the key with all its subkeys and values; false when missing.
  bool DeleteKey(RootKey root, std::string_view path);

  // nullptr when the key or the value is missing.
  const RegistryValue* FindValue(RootKey root, std::string_view path, std::string_view name) const;
  // Creates the key when missing; replaces a value of the same name. Texts
  // must be valid UTF-8 (ERegistryException BadName otherwise).
  void SetValue(RootKey root, std::string_view path, std::string_view name, RegistryValue value);
  bool DeleteValue(RootKey root, std::string_view path, std::string_view name);

  // Names of the direct subkeys and of the values of a key (empty when missing).
  std::vector<std::string> SubKeyNames(RootKey root, std::string_view path) const;
  std::vector<std::string> ValueNames(RootKey root, std::string_view path) const;

  // Every key, parents before children.
  std::vector<const Key*> AllKeys() const;

  bool operator==(const RegistryTree& other) const;

 private:
  // Map key: root index + "\" + lower-cased path.
  static std::string MapKey(RootKey root, const std::vector<std::string>& parts);
  Key* Find(RootKey root, std::string_view path);
  const Key* Find(RootKey root, std::string_view path) const;

  std::map<std::string, Key> keys_;
};

}  // namespace platform
