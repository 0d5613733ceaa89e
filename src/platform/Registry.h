// The per-user registry service: an interface over a stored RegistryTree, with
// the usual key and value operations built on two primitives, and the
// process-wide default (the file-backed registry of this user).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RegistryTree.h"

namespace platform {

class Registry {
 public:
  virtual ~Registry() = default;

  // Runs `reader` on a consistent snapshot of the registry.
  // Throws ERegistryException (BadFile, Io) when the store cannot be read.
  virtual void Read(const std::function<void(const RegistryTree&)>& reader) = 0;
  // Runs `writer` on the registry and stores the result atomically; nothing
  // is stored when `writer` throws. Throws ERegistryException (BadFile, Io).
  virtual void Update(const std::function<void(RegistryTree&)>& writer) = 0;

  // The operations below are built on Read and Update; a backend over a store that is not read
  // whole (the system's registry) gives the virtual ones directly.

  // Opens the key; with `create`, makes it when missing. Returns false when
  // the key is missing (without create), cannot be created (an Io error) or
  // the store does not parse (BadFile); the reason (for a file that does not
  // parse, its file and line) goes to ReportFailure.
  virtual bool OpenKey(RootKey root, std::string_view path, bool create);
  virtual bool KeyExists(RootKey root, std::string_view path);
  virtual bool DeleteKey(RootKey root, std::string_view path);

  virtual std::optional<RegistryValue> ReadValue(RootKey root, std::string_view path,
                                                 std::string_view name);
  bool ValueExists(RootKey root, std::string_view path, std::string_view name);
  // A plain or expandable string (expandable ones unexpanded); "" when the
  // value is missing. Throws ERegistryException(InvalidDataType) with the
  // text "Invalid data type for '<name>'" for a value of another type.
  std::string ReadString(RootKey root, std::string_view path, std::string_view name);
  // A 32-bit number; throws as ReadString does when missing or of another type.
  uint32_t ReadInteger(RootKey root, std::string_view path, std::string_view name);

  // Writes create the key when missing. Throw ERegistryException (Io) on failure.
  virtual void WriteValue(RootKey root, std::string_view path, std::string_view name,
                          const RegistryValue& value);
  void WriteString(RootKey root, std::string_view path, std::string_view name,
                   const std::string& text);
  void WriteExpandString(RootKey root, std::string_view path, std::string_view name,
                         const std::string& text);
  void WriteInteger(RootKey root, std::string_view path, std::string_view name, uint32_t number);
  void WriteBinary(RootKey root, std::string_view path, std::string_view name,
                   const std::vector<uint8_t>& bytes);
  virtual bool DeleteValue(RootKey root, std::string_view path, std::string_view name);

  virtual std::vector<std::string> GetKeyNames(RootKey root, std::string_view path);
  virtual std::vector<std::string> GetValueNames(RootKey root, std::string_view path);
};

// $MOVIRO_REGISTRY when set, else $XDG_CONFIG_HOME/moviro/user.reg
// (~/.config/moviro/user.reg when XDG_CONFIG_HOME is unset or empty).
std::string RegistryFilePath();

}  // namespace platform
