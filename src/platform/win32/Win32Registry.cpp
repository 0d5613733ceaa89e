// The Win32 backend of the registry service.
#include "platform/win32/Win32Registry.h"

#include "platform/UnicodeText.h"

namespace platform {
namespace {
// The system's headers name their root keys with macros of the same spelling as RootKey's
// members; the members get names here before those macros exist.
constexpr RootKey kClassesRoot = RootKey::HKEY_CLASSES_ROOT;
constexpr RootKey kCurrentUser = RootKey::HKEY_CURRENT_USER;
}  // namespace
}  // namespace platform

#include "platform/win32/Win32Api.h"

namespace platform {
namespace {

using win32::Narrow;
using win32::Widen;

// The registry calls return their error instead of setting the last error, so the status is passed
// in and not fetched with GetLastError.
[[noreturn]] void RaiseIo(const std::string& what, std::string_view path, LSTATUS status) {
  throw ERegistryException(RegistryErrorKind::Io, what + " '" + std::string(path) + "': " +
                                                      win32::ErrorText(static_cast<DWORD>(status)));
}

// An open key, closed when it goes; the predefined roots are never closed.
class Key {
 public:
  Key() = default;
  explicit Key(HKEY handle, bool owned = true) : handle_(handle), owned_(owned) {}
  // The source is left without a handle, so only one of the two objects closes it.
  Key(Key&& other) noexcept : handle_(other.handle_), owned_(other.owned_) {
    other.handle_ = nullptr;
  }
  // Swapping hands the old handle to the other object, whose destructor closes it if it is owned.
  Key& operator=(Key&& other) noexcept {
    std::swap(handle_, other.handle_);
    std::swap(owned_, other.owned_);
    return *this;
  }
  ~Key() {
    if (handle_ != nullptr && owned_) RegCloseKey(handle_);
  }
  HKEY Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  HKEY handle_ = nullptr;
  bool owned_ = true;
};

// "\SoftWare\moviro\" -> L"SoftWare\moviro".
std::wstring SystemPath(std::string_view path) {
  std::string joined;
  for (const std::string& part : SplitKeyPath(path)) {
    if (!joined.empty()) joined += '\\';
    joined += part;
  }
  return Widen(joined);
}

// Without a sandbox this is the predefined root, marked as not owned. With sandbox "Software\T"
// the classes root becomes HKEY_CURRENT_USER\Software\T\HKCR, created on first use, so even a
// reading call finds its root there.
Key Root(const std::string& sandbox, RootKey root) {
  HKEY system = root == kClassesRoot ? HKEY_CLASSES_ROOT : HKEY_CURRENT_USER;
  if (sandbox.empty()) return Key(system, false);
  const std::wstring path = SystemPath(sandbox + "\\" + (root == kClassesRoot ? "HKCR" : "HKCU"));
  HKEY handle = nullptr;
  const LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0,
                                         KEY_ALL_ACCESS, nullptr, &handle, nullptr);
  if (status != ERROR_SUCCESS) RaiseIo("Cannot open registry key", sandbox, status);
  return Key(handle);
}

// The key below the root; an empty Key when it is missing (or, with create, cannot be made).
Key OpenBelow(const Key& root, std::string_view path, bool create, LSTATUS* status = nullptr) {
  const std::wstring wide = SystemPath(path);
  HKEY handle = nullptr;
  // RegCreateKeyExW opens a key that exists and otherwise makes it together with its missing
  // parents.
  const LSTATUS r = create
                        ? RegCreateKeyExW(root.Get(), wide.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                          nullptr, &handle, nullptr)
                        : RegOpenKeyExW(root.Get(), wide.c_str(), 0, KEY_READ | KEY_WRITE, &handle);
  // Stored before the retry below and not updated by it, so it holds the result of the first
  // attempt.
  if (status != nullptr) *status = r;
  if (r != ERROR_SUCCESS) {
    if (create || r == ERROR_ACCESS_DENIED) {
      // A key of the classes root may be readable only; try reading alone.
      if (!create && RegOpenKeyExW(root.Get(), wide.c_str(), 0, KEY_READ, &handle) == ERROR_SUCCESS)
        return Key(handle);
    }
    return Key();
  }
  return Key(handle);
}

// Strings and four-byte REG_DWORDs get their own kinds. Everything else, including a REG_DWORD of
// another size, is kept as raw bytes. Update writes only values that differ, so one held as Binary
// keeps its system type while it is unchanged.
RegistryValue DecodeValue(DWORD type, const std::vector<BYTE>& data) {
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
      // The stored data need not end in a null, so the length comes from the byte count and
      // trailing nulls are cut afterwards: 6 bytes holding "ab" and a null give 3 characters, then
      // "ab".
      std::wstring text(reinterpret_cast<const wchar_t*>(data.data()),
                        data.size() / sizeof(wchar_t));
      while (!text.empty() && text.back() == L'\0') text.pop_back();
      return type == REG_SZ ? RegistryValue::String(Narrow(text))
                            : RegistryValue::ExpandString(Narrow(text));
    }
    case REG_DWORD:
      if (data.size() == 4) {
        // The bytes are little-endian: 78 56 34 12 gives 0x12345678. The top byte is widened to
        // unsigned first, so that the shift by 24 cannot reach a sign bit.
        return RegistryValue::Integer(static_cast<uint32_t>(data[0]) | (data[1] << 8) |
                                      (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24));
      }
      break;
    default:
      break;
  }
  return RegistryValue::Binary(std::vector<uint8_t>(data.begin(), data.end()));
}

// Asks for the size first and then for the data. Another process can change the value between the
// two calls, so a value that grew starts the loop again, and one that shrank is cut to the size
// the second call reports.
std::optional<RegistryValue> QueryValue(HKEY key, const std::wstring& name) {
  for (;;) {
    DWORD type = 0, size = 0;
    LSTATUS status = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
    if (status != ERROR_SUCCESS) return std::nullopt;
    std::vector<BYTE> data(size);
    status = RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size);
    if (status == ERROR_MORE_DATA) continue;  // it grew in between
    if (status != ERROR_SUCCESS) return std::nullopt;
    data.resize(size);
    return DecodeValue(type, data);
  }
}

std::vector<std::wstring> SubKeys(HKEY key) {
  std::vector<std::wstring> names;
  // The system limits a key name to 255 characters, which leaves room for the terminating null.
  wchar_t name[256];
  for (DWORD i = 0;; ++i) {
    // Set again in each round, because the call replaces the buffer size with the length of the
    // name it returned.
    DWORD length = 256;
    if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    names.emplace_back(name, length);
  }
  return names;
}

std::vector<std::wstring> Values(HKEY key) {
  std::vector<std::wstring> names;
  DWORD longest = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longest,
                       nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return names;
  // The longest length does not count the terminating null, so the buffer needs more than that.
  std::vector<wchar_t> name(longest + 2);
  for (DWORD i = 0;; ++i) {
    DWORD length = static_cast<DWORD>(name.size());
    if (RegEnumValueW(key, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    names.emplace_back(name.data(), length);
  }
  return names;
}

// Copies one key and then everything below it, each parent before its children. An empty path
// stands for the root itself, which is not created in the tree but whose values are copied.
void CopyInto(RegistryTree& tree, RootKey root, HKEY key, const std::string& path) {
  if (!path.empty()) tree.CreateKey(root, path);
  for (const std::wstring& name : Values(key)) {
    if (std::optional<RegistryValue> value = QueryValue(key, name)) {
      try {
        tree.SetValue(root, path, Narrow(name), std::move(*value));
      } catch (const ERegistryException&) {
        // A value the tree cannot hold (a name it refuses) is left out of the snapshot.
      }
    }
  }
  for (const std::wstring& sub : SubKeys(key)) {
    HKEY child = nullptr;
    // A key that cannot be opened is left out with its subtree. Update compares two trees that
    // both start from the snapshot, so it does not take such a key for a removed one.
    if (RegOpenKeyExW(key, sub.c_str(), 0, KEY_READ, &child) != ERROR_SUCCESS) continue;
    Key owned(child);
    CopyInto(tree, root, child, path.empty() ? Narrow(sub) : path + "\\" + Narrow(sub));
  }
}

// The reverse of DecodeValue; type receives the system type that belongs to the returned bytes.
std::vector<BYTE> EncodeValue(const RegistryValue& value, DWORD& type) {
  std::vector<BYTE> data;
  switch (value.Type) {
    case RegistryValueType::rdString:
    case RegistryValueType::rdExpandString: {
      type = value.Type == RegistryValueType::rdString ? REG_SZ : REG_EXPAND_SZ;
      const std::wstring text = Widen(value.Text);
      const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
      // The terminating null is stored as well: "ab" becomes 6 bytes.
      data.assign(bytes, bytes + (text.size() + 1) * sizeof(wchar_t));
      break;
    }
    case RegistryValueType::rdInteger:
      type = REG_DWORD;
      for (int i = 0; i < 4; ++i) data.push_back(static_cast<BYTE>(value.Number >> (8 * i)));
      break;
    case RegistryValueType::rdBinary:
      type = REG_BINARY;
      data.assign(value.Bytes.begin(), value.Bytes.end());
      break;
  }
  return data;
}

}  // namespace

RegistryTree Win32Registry::Snapshot() {
  RegistryTree tree;
  for (RootKey root : {kClassesRoot, kCurrentUser}) {
    // CopyInto only borrows this handle, so top has to live until the copy is done.
    Key top = Root(sandbox_, root);
    CopyInto(tree, root, top.Get(), "");
  }
  return tree;
}

void Win32Registry::Read(const std::function<void(const RegistryTree&)>& reader) {
  const RegistryTree tree = Snapshot();
  reader(tree);
}

// Runs the writer on a copy of the snapshot and then applies the differences between the two
// trees. If the writer throws, none of its changes have been written yet.
void Win32Registry::Update(const std::function<void(RegistryTree&)>& writer) {
  const RegistryTree before = Snapshot();
  RegistryTree after = before;
  writer(after);
  // Keys gone (parents come first, so a removed subtree goes in one step).
  for (const RegistryTree::Key* key : before.AllKeys()) {
    // The second test asks the system itself, since deleting a parent has already removed the keys
    // below it.
    if (!after.KeyExists(key->Root, key->Name) && KeyExists(key->Root, key->Name))
      DeleteKey(key->Root, key->Name);
  }
  for (const RegistryTree::Key* key : after.AllKeys()) {
    // Creates the key even when it has no values, which WriteValue would otherwise never reach.
    OpenKey(key->Root, key->Name, true);
    for (const auto& [name, value] : key->Values) {
      const RegistryValue* old = before.FindValue(key->Root, key->Name, name);
      if (old == nullptr || !(*old == value)) WriteValue(key->Root, key->Name, name, value);
    }
    for (const std::string& name : before.ValueNames(key->Root, key->Name)) {
      if (after.FindValue(key->Root, key->Name, name) == nullptr)
        DeleteValue(key->Root, key->Name, name);
    }
  }
}

// The handle is closed again on return; the result only tells whether the key could be opened or,
// with create, made.
bool Win32Registry::OpenKey(RootKey root, std::string_view path, bool create) {
  Key top = Root(sandbox_, root);
  return static_cast<bool>(OpenBelow(top, path, create));
}

bool Win32Registry::KeyExists(RootKey root, std::string_view path) {
  return OpenKey(root, path, false);
}

bool Win32Registry::DeleteKey(RootKey root, std::string_view path) {
  // A path without parts names the root itself, which must not be deleted with all its content.
  if (SplitKeyPath(path).empty() || !KeyExists(root, path)) return false;
  Key top = Root(sandbox_, root);
  const LSTATUS status = RegDeleteTreeW(top.Get(), SystemPath(path).c_str());
  if (status != ERROR_SUCCESS) RaiseIo("Cannot delete registry key", path, status);
  return true;
}

// Gives nullopt when the key or the value is missing, and also when either cannot be read.
std::optional<RegistryValue> Win32Registry::ReadValue(RootKey root, std::string_view path,
                                                      std::string_view name) {
  Key top = Root(sandbox_, root);
  Key key = OpenBelow(top, path, false);
  if (!key) return std::nullopt;
  return QueryValue(key.Get(), Widen(name));
}

void Win32Registry::WriteValue(RootKey root, std::string_view path, std::string_view name,
                               const RegistryValue& value) {
  // Checked before the key is opened, so a refused text does not leave a newly created key behind.
  if ((value.Type == RegistryValueType::rdString ||
       value.Type == RegistryValueType::rdExpandString) &&
      !IsValidUtf8(value.Text)) {
    throw ERegistryException(RegistryErrorKind::BadName,
                             "Invalid text for '" + std::string(name) + "'");
  }
  Key top = Root(sandbox_, root);
  LSTATUS status = ERROR_SUCCESS;
  Key key = OpenBelow(top, path, true, &status);
  if (!key) RaiseIo("Cannot create registry key", path, status);
  DWORD type = REG_NONE;
  const std::vector<BYTE> data = EncodeValue(value, type);
  status = RegSetValueExW(key.Get(), Widen(name).c_str(), 0, type, data.data(),
                          static_cast<DWORD>(data.size()));
  if (status != ERROR_SUCCESS) RaiseIo("Cannot write registry value", name, status);
}

// False covers a missing key, a missing value and a deletion the system refused; unlike DeleteKey,
// it does not throw for the last.
bool Win32Registry::DeleteValue(RootKey root, std::string_view path, std::string_view name) {
  Key top = Root(sandbox_, root);
  Key key = OpenBelow(top, path, false);
  if (!key) return false;
  return RegDeleteValueW(key.Get(), Widen(name).c_str()) == ERROR_SUCCESS;
}

std::vector<std::string> Win32Registry::GetKeyNames(RootKey root, std::string_view path) {
  std::vector<std::string> names;
  Key top = Root(sandbox_, root);
  Key key = OpenBelow(top, path, false);
  if (!key) return names;
  for (const std::wstring& name : SubKeys(key.Get())) names.push_back(Narrow(name));
  return names;
}

std::vector<std::string> Win32Registry::GetValueNames(RootKey root, std::string_view path) {
  std::vector<std::string> names;
  Key top = Root(sandbox_, root);
  Key key = OpenBelow(top, path, false);
  if (!key) return names;
  for (const std::wstring& name : Values(key.Get())) names.push_back(Narrow(name));
  return names;
}

Registry& Win32DefaultRegistry() {
  static Win32Registry registry;
  return registry;
}

}  // namespace platform
