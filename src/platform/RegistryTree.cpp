// The in-memory registry model.
#include "platform/RegistryTree.h"

#include <algorithm>

#include "base/Text.h"
#include "platform/Messages.h"
#include "platform/UnicodeText.h"

namespace platform {
namespace {

// Keeps registry keys in one flat sorted map instead of a tree of nodes. A path is split into
// components, and MapKey turns them into a lower-cased lookup string in which a key's subkeys
// directly follow it, so deleting a branch and listing children are walks over neighbouring
// entries. Lookups, edits and listings all build on those two steps. The root keys have no entry
// of their own; an empty path stands for them and is handled apart. Spelling lives in the stored
// Name and value names, while every comparison folds ASCII case only.
std::string Lower(std::string_view text) {
  return base::AsciiLowerCase(text);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && Lower(a) == Lower(b);
}

// The cast matters where char is signed: UTF-8 bytes from 0x80 up would otherwise be negative and
// count as control characters. Rejecting bytes below 0x20 also keeps '\x01', the level separator
// of the map keys, out of stored key names.
bool HasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace

std::string_view RootKeyName(RootKey root) {
  return root == RootKey::HKEY_CLASSES_ROOT ? "HKEY_CLASSES_ROOT" : "HKEY_CURRENT_USER";
}

std::optional<RootKey> RootKeyFromName(std::string_view name) {
  if (EqualNoCase(name, "HKEY_CLASSES_ROOT") || EqualNoCase(name, "HKCR")) {
    return RootKey::HKEY_CLASSES_ROOT;
  }
  if (EqualNoCase(name, "HKEY_CURRENT_USER") || EqualNoCase(name, "HKCU")) {
    return RootKey::HKEY_CURRENT_USER;
  }
  return std::nullopt;
}

RegistryValue RegistryValue::String(std::string text) {
  RegistryValue v;
  v.Type = RegistryValueType::rdString;
  v.Text = std::move(text);
  return v;
}

RegistryValue RegistryValue::ExpandString(std::string text) {
  RegistryValue v;
  v.Type = RegistryValueType::rdExpandString;
  v.Text = std::move(text);
  return v;
}

RegistryValue RegistryValue::Integer(uint32_t number) {
  RegistryValue v;
  v.Type = RegistryValueType::rdInteger;
  v.Number = number;
  return v;
}

RegistryValue RegistryValue::Binary(std::vector<uint8_t> bytes) {
  RegistryValue v;
  v.Type = RegistryValueType::rdBinary;
  v.Bytes = std::move(bytes);
  return v;
}

std::vector<std::string> SplitKeyPath(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  // The bound is inclusive so that start may equal the size after a trailing backslash; that round
  // finds an empty component and ends the loop. For "\a\b\" the rounds give nothing, "a", "b" and
  // nothing.
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string RegistryTree::MapKey(RootKey root, const std::vector<std::string>& parts) {
  // The leading digit keeps the two roots apart, with all of HKEY_CLASSES_ROOT sorted first.
  // "SoftWare\Moviro" under HKEY_CURRENT_USER becomes "1", 0x01, "software", 0x01, "moviro".
  std::string key = root == RootKey::HKEY_CLASSES_ROOT ? "0" : "1";
  for (const std::string& part : parts) {
    // "\x01" sorts before every printable character, so a key's children
    // follow it directly and parents always come first.
    key += '\x01';
    key += Lower(part);
  }
  return key;
}

RegistryTree::Key* RegistryTree::Find(RootKey root, std::string_view path) {
  auto it = keys_.find(MapKey(root, SplitKeyPath(path)));
  return it == keys_.end() ? nullptr : &it->second;
}

const RegistryTree::Key* RegistryTree::Find(RootKey root, std::string_view path) const {
  auto it = keys_.find(MapKey(root, SplitKeyPath(path)));
  return it == keys_.end() ? nullptr : &it->second;
}

bool RegistryTree::KeyExists(RootKey root, std::string_view path) const {
  // A root key always exists.
  return SplitKeyPath(path).empty() || Find(root, path) != nullptr;
}

bool RegistryTree::CreateKey(RootKey root, std::string_view path) {
  std::vector<std::string> parts = SplitKeyPath(path);
  if (parts.empty()) return false;
  // All components are checked before the first insertion, so a bad one deep in the path leaves no
  // half-created parents behind.
  for (const std::string& part : parts) {
    if (HasControlCharacter(part)) {
      throw ERegistryException(RegistryErrorKind::BadName,
                               "Invalid key name '" + std::string(path) + "'");
    }
  }
  bool created = false;
  std::vector<std::string> prefix;
  // Goes from the top component down, because a child's Name is built from its parent's entry,
  // which must exist by then. With "SoftWare" present, creating "SOFTWARE\New" stores
  // "SoftWare\New".
  for (size_t i = 0; i < parts.size(); ++i) {
    prefix.push_back(parts[i]);
    std::string mapKey = MapKey(root, prefix);
    auto it = keys_.find(mapKey);
    if (it == keys_.end()) {
      // A new child keeps the spelling of its existing parent.
      std::string name = i == 0 ? parts[0]
                                : keys_.at(MapKey(root, {prefix.begin(), prefix.end() - 1})).Name +
                                      "\\" + parts[i];
      keys_.emplace(mapKey, Key{root, std::move(name), {}});
      created = true;
    }
  }
  return created;
}

bool RegistryTree::DeleteKey(RootKey root, std::string_view path) {
  std::vector<std::string> parts = SplitKeyPath(path);
  // An empty path means the root key, which cannot be deleted.
  if (parts.empty()) return false;
  std::string mapKey = MapKey(root, parts);
  auto it = keys_.find(mapKey);
  if (it == keys_.end()) return false;
  // The separator at the end limits the match to real subkeys: deleting "ab" takes "ab\x" but
  // leaves the sibling "abc". Since subkeys sort directly after their parent, one contiguous range
  // covers the whole branch.
  std::string childPrefix = mapKey + '\x01';
  auto end = it;
  ++end;
  while (end != keys_.end() && end->first.compare(0, childPrefix.size(), childPrefix) == 0) ++end;
  keys_.erase(it, end);
  return true;
}

const RegistryValue* RegistryTree::FindValue(RootKey root, std::string_view path,
                                             std::string_view name) const {
  const Key* key = Find(root, path);
  if (!key) return nullptr;
  // A linear search, as values are kept in insertion order. The returned pointer refers into the
  // tree, so adding a value to the same key, or deleting values or the key, can invalidate it.
  for (const auto& [valueName, value] : key->Values) {
    if (EqualNoCase(valueName, name)) return &value;
  }
  return nullptr;
}

void RegistryTree::SetValue(RootKey root, std::string_view path, std::string_view name,
                            RegistryValue value) {
  // Values need a real key entry to live in, and the roots have none.
  if (SplitKeyPath(path).empty()) {
    throw ERegistryException(RegistryErrorKind::BadName,
                             base::FormatText(kValueUnderRootKey, {RootKeyName(root)}));
  }
  if (HasControlCharacter(name)) {
    throw ERegistryException(RegistryErrorKind::BadName,
                             "Invalid value name '" + std::string(name) + "'");
  }
  // Texts are kept as UTF-8 and some are stored as UTF-16: only valid UTF-8
  // survives that unchanged.
  if ((value.Type == RegistryValueType::rdString ||
       value.Type == RegistryValueType::rdExpandString) &&
      !IsValidUtf8(value.Text)) {
    throw ERegistryException(RegistryErrorKind::BadName,
                             "Invalid text for value '" + std::string(name) + "'");
  }
  // Runs after the name and text checks, so a rejected value does not leave a newly created key
  // behind. It also guarantees that the Find below succeeds, which is why its result is used
  // without a null check.
  CreateKey(root, path);
  Key* key = Find(root, path);
  for (auto& [valueName, existing] : key->Values) {
    if (EqualNoCase(valueName, name)) {
      // Only the value is replaced; the entry keeps its position and the spelling of its first
      // name.
      existing = std::move(value);
      return;
    }
  }
  key->Values.emplace_back(std::string(name), std::move(value));
}

bool RegistryTree::DeleteValue(RootKey root, std::string_view path, std::string_view name) {
  Key* key = Find(root, path);
  if (!key) return false;
  auto it = std::find_if(key->Values.begin(), key->Values.end(),
                         [&](const auto& entry) { return EqualNoCase(entry.first, name); });
  if (it == key->Values.end()) return false;
  key->Values.erase(it);
  return true;
}

std::vector<std::string> RegistryTree::SubKeyNames(RootKey root, std::string_view path) const {
  std::vector<std::string> parts = SplitKeyPath(path);
  // For an empty path the prefix is just the root digit and the separator, so the walk lists the
  // top-level keys.
  std::string prefix = MapKey(root, parts) + '\x01';
  std::vector<std::string> names;
  for (auto it = keys_.lower_bound(prefix);
       it != keys_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
    // Another separator after the prefix means a deeper level; such entries lie between the direct
    // children and must be stepped over.
    if (it->first.find('\x01', prefix.size()) != std::string::npos) continue;  // grandchild
    // The name comes from the stored path, since the map key holds only the lower-cased form. The
    // result is therefore ordered by lower-cased name but spelled as created.
    std::vector<std::string> own = SplitKeyPath(it->second.Name);
    names.push_back(own.back());
  }
  return names;
}

std::vector<std::string> RegistryTree::ValueNames(RootKey root, std::string_view path) const {
  std::vector<std::string> names;
  if (const Key* key = Find(root, path)) {
    for (const auto& entry : key->Values) names.push_back(entry.first);
  }
  return names;
}

std::vector<const RegistryTree::Key*> RegistryTree::AllKeys() const {
  std::vector<const Key*> all;
  for (const auto& entry : keys_) all.push_back(&entry.second);
  return all;
}

bool RegistryTree::operator==(const RegistryTree& other) const {
  // Equal sizes let the loop below advance both iterators while testing only one for the end.
  if (keys_.size() != other.keys_.size()) return false;
  for (auto a = keys_.begin(), b = other.keys_.begin(); a != keys_.end(); ++a, ++b) {
    // Stricter than lookup: a difference in the spelling of a name or in the order of values makes
    // two trees unequal. The root needs no test of its own because it is part of the map key.
    if (a->first != b->first || a->second.Name != b->second.Name ||
        a->second.Values != b->second.Values)
      return false;
  }
  return true;
}

}  // namespace platform
