// Key and value operations of the registry service, built on Read and Update.
#include "platform/Registry.h"

#include <cstdlib>

#include "platform/FailureReport.h"

namespace platform {

// Turns key and value calls into short callbacks that Read or Update runs on a RegistryTree, and
// works out where the registry file lies. Results leave a callback through locals captured by
// reference, so both primitives must finish the callback before they return. Deletions and key
// creation look with Read first and call Update only when there is something to change. The typed
// reads and writes all pass through ReadValue and WriteValue, so a backend that overrides those
// two serves them as well. OpenKey turns an ERegistryException into a report and false; the other
// operations let it reach the caller.
bool Registry::OpenKey(RootKey root, std::string_view path, bool create) {
  try {
    bool exists = false;
    Read([&](const RegistryTree& tree) { exists = tree.KeyExists(root, path); });
    // An existing key returns here, so opening it does not store the registry again.
    if (exists || !create) return exists;
    Update([&](RegistryTree& tree) { tree.CreateKey(root, path); });
  } catch (const ERegistryException& e) {
    // A store that cannot be reached or does not parse means the key cannot
    // be opened; the user learns why (a damaged file is never replaced).
    ReportFailure(e.what());
    return false;
  }
  return true;
}

bool Registry::KeyExists(RootKey root, std::string_view path) {
  bool exists = false;
  Read([&](const RegistryTree& tree) { exists = tree.KeyExists(root, path); });
  return exists;
}

bool Registry::DeleteKey(RootKey root, std::string_view path) {
  bool deleted = false;
  // A missing key ends here without an Update. The answer still comes from the tree inside the
  // Update, since the key may have gone between the two calls.
  if (!KeyExists(root, path)) return false;
  Update([&](RegistryTree& tree) { deleted = tree.DeleteKey(root, path); });
  return deleted;
}

std::optional<RegistryValue> Registry::ReadValue(RootKey root, std::string_view path,
                                                 std::string_view name) {
  std::optional<RegistryValue> result;
  Read([&](const RegistryTree& tree) {
    // The value is copied because the pointer leads into the snapshot, which need not outlive the
    // callback.
    if (const RegistryValue* value = tree.FindValue(root, path, name)) result = *value;
  });
  return result;
}

bool Registry::ValueExists(RootKey root, std::string_view path, std::string_view name) {
  // Fetches the whole value, so a caller that needs the data too does better to call ReadValue
  // once and test the result.
  return ReadValue(root, path, name).has_value();
}

namespace {

// Being noreturn, it lets the callers use the value right after the check without an else branch.
[[noreturn]] void InvalidDataType(std::string_view name) {
  throw ERegistryException(RegistryErrorKind::InvalidDataType,
                           "Invalid data type for '" + std::string(name) + "'");
}

}  // namespace

std::string Registry::ReadString(RootKey root, std::string_view path, std::string_view name) {
  std::optional<RegistryValue> value = ReadValue(root, path, name);
  if (!value) return "";
  if (value->Type != RegistryValueType::rdString &&
      value->Type != RegistryValueType::rdExpandString) {
    InvalidDataType(name);
  }
  return value->Text;
}

uint32_t Registry::ReadInteger(RootKey root, std::string_view path, std::string_view name) {
  std::optional<RegistryValue> value = ReadValue(root, path, name);
  // A missing value throws here, while ReadString gives "" for it. The emptiness test has to come
  // first, as an empty optional must not be dereferenced.
  if (!value || value->Type != RegistryValueType::rdInteger) InvalidDataType(name);
  return value->Number;
}

void Registry::WriteValue(RootKey root, std::string_view path, std::string_view name,
                          const RegistryValue& value) {
  // The callback holds references and views of the arguments, which is enough only because Update
  // runs it before returning.
  Update([&](RegistryTree& tree) { tree.SetValue(root, path, name, value); });
}

void Registry::WriteString(RootKey root, std::string_view path, std::string_view name,
                           const std::string& text) {
  WriteValue(root, path, name, RegistryValue::String(text));
}

void Registry::WriteExpandString(RootKey root, std::string_view path, std::string_view name,
                                 const std::string& text) {
  WriteValue(root, path, name, RegistryValue::ExpandString(text));
}

void Registry::WriteInteger(RootKey root, std::string_view path, std::string_view name,
                            uint32_t number) {
  WriteValue(root, path, name, RegistryValue::Integer(number));
}

void Registry::WriteBinary(RootKey root, std::string_view path, std::string_view name,
                           const std::vector<uint8_t>& bytes) {
  WriteValue(root, path, name, RegistryValue::Binary(bytes));
}

bool Registry::DeleteValue(RootKey root, std::string_view path, std::string_view name) {
  // As in DeleteKey, nothing is stored when there is nothing to delete.
  if (!ValueExists(root, path, name)) return false;
  bool deleted = false;
  Update([&](RegistryTree& tree) { deleted = tree.DeleteValue(root, path, name); });
  return deleted;
}

std::vector<std::string> Registry::GetKeyNames(RootKey root, std::string_view path) {
  std::vector<std::string> names;
  Read([&](const RegistryTree& tree) { names = tree.SubKeyNames(root, path); });
  return names;
}

std::vector<std::string> Registry::GetValueNames(RootKey root, std::string_view path) {
  std::vector<std::string> names;
  Read([&](const RegistryTree& tree) { names = tree.ValueNames(root, path); });
  return names;
}

std::string RegistryFilePath() {
  const char* explicitPath = std::getenv("MOVIRO_REGISTRY");
  // A variable that is set but empty counts as unset, here and for the two below.
  if (explicitPath && *explicitPath) return explicitPath;
  std::string base;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && *config) {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    // Without HOME the path is relative to the current folder: "./.config/moviro/user.reg".
    base = std::string(home && *home ? home : ".") + "/.config";
  }
  return base + "/moviro/user.reg";
}

}  // namespace platform
