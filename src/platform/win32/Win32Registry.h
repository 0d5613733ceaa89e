// The system's registry as the registry service. The key and value operations go straight to
// the system (RegCreateKeyExW, RegQueryValueExW, RegSetValueExW, ...); Read and Update, for
// the bulk operations (a server's registration), work on a snapshot of both roots and write
// back what the writer changed, key by key (the system has no transaction for it).
// Thread-safe: every call works on the system's registry.
#pragma once

#include <string>

#include "platform/Registry.h"

namespace platform {

class Win32Registry : public Registry {
 public:
  // The system's HKEY_CLASSES_ROOT and HKEY_CURRENT_USER.
  Win32Registry() = default;
  // Both roots below HKEY_CURRENT_USER\<sandbox>\HKCR and ...\HKCU instead, for tests that
  // must not touch the user's real keys.
  explicit Win32Registry(std::string sandbox) : sandbox_(std::move(sandbox)) {}

  void Read(const std::function<void(const RegistryTree&)>& reader) override;
  void Update(const std::function<void(RegistryTree&)>& writer) override;

  bool OpenKey(RootKey root, std::string_view path, bool create) override;
  bool KeyExists(RootKey root, std::string_view path) override;
  bool DeleteKey(RootKey root, std::string_view path) override;
  std::optional<RegistryValue> ReadValue(RootKey root, std::string_view path,
                                         std::string_view name) override;
  void WriteValue(RootKey root, std::string_view path, std::string_view name,
                  const RegistryValue& value) override;
  bool DeleteValue(RootKey root, std::string_view path, std::string_view name) override;
  std::vector<std::string> GetKeyNames(RootKey root, std::string_view path) override;
  std::vector<std::string> GetValueNames(RootKey root, std::string_view path) override;

 private:
  RegistryTree Snapshot();

  std::string sandbox_;
};

// The registry of this user: the system's own.
Registry& Win32DefaultRegistry();

}  // namespace platform
