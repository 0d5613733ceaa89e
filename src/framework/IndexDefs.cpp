// Index definitions.
#include "framework/IndexDefs.h"

#include "framework/DBErrors.h"
#include "framework/FieldDefs.h"

namespace framework {

// Keeps index definitions in the order they were added and finds them by name or by field list,
// the first match winning. Field lists are split into trimmed names before they are compared, so
// separators and blanks make no difference, while the number and order of fields do.
TIndexDef& TIndexDefs::Add(const std::string& name, const std::string& fields,
                           TIndexOptions options) {
  items_.push_back(TIndexDef{name, fields, options});
  return items_.back();
}

int32_t TIndexDefs::IndexOf(const std::string& name) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (SameText(items_[static_cast<size_t>(i)].Name, name)) return i;
  return -1;
}

const TIndexDef& TIndexDefs::Find(const std::string& name) const {
  const int32_t i = IndexOf(name);
  if (i < 0) DatabaseErrorFmt(kIndexNotFound, name);
  return Items(i);
}

// "a, b" finds an index on "A;B" but not one on "B;A". Options are not considered. The pointer
// leads into items_, so a later Add or Clear can invalidate it.
const TIndexDef* TIndexDefs::FindIndexForFields(const std::string& fields) const {
  const std::vector<std::string> wanted = SplitFieldNames(fields);
  for (const TIndexDef& def : items_) {
    const std::vector<std::string> have = SplitFieldNames(def.Fields);
    if (have.size() != wanted.size()) continue;
    bool same = true;
    for (size_t i = 0; same && i < have.size(); ++i) same = SameText(have[i], wanted[i]);
    if (same) return &def;
  }
  return nullptr;
}

std::vector<std::string> SplitFieldNames(const std::string& fields) {
  std::vector<std::string> names;
  size_t start = 0;
  // When no separator is left, end becomes size() and start then size() + 1, which ends the loop.
  while (start <= fields.size()) {
    size_t end = fields.find_first_of(";,", start);
    if (end == std::string::npos) end = fields.size();
    std::string name = fields.substr(start, end - start);
    size_t a = 0, b = name.size();
    while (a < b && static_cast<unsigned char>(name[a]) <= 32) ++a;
    while (b > a && static_cast<unsigned char>(name[b - 1]) <= 32) --b;
    name = name.substr(a, b - a);
    // Empty parts are dropped: "A;;B;" gives A and B, and an empty list gives no names.
    if (!name.empty()) names.push_back(name);
    start = end + 1;
  }
  return names;
}

}  // namespace framework
