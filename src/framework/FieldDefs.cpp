// Field definitions.
#include "framework/FieldDefs.h"

#include "framework/DBErrors.h"

namespace framework {

// Keeps field definitions in the order they were added and looks them up by a linear scan, so the
// first of two equal names wins. Find relies on IndexOf, which compares with SameText; only A to Z
// are folded there, and other bytes must match exactly.
bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

TFieldDef& TFieldDefs::Add(const std::string& name, TFieldType type, int32_t size, bool required) {
  TFieldDef def;
  def.Name = name;
  def.DataType = type;
  def.Size = size;
  def.Required = required;
  // Taken before the push, so the first definition gets 1.
  def.FieldNo = Count() + 1;
  items_.push_back(def);
  // The reference holds only until the next Add or Clear, since the vector may move its items.
  return items_.back();
}

int32_t TFieldDefs::IndexOf(const std::string& name) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (SameText(items_[static_cast<size_t>(i)].Name, name)) return i;
  return -1;
}

const TFieldDef& TFieldDefs::Find(const std::string& name) const {
  const int32_t i = IndexOf(name);
  if (i < 0) DatabaseErrorFmt(kFieldNotFound, name);
  return Items(i);
}

}  // namespace framework
