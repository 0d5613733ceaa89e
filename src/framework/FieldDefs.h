// TFieldDefs: the descriptions of a dataset's fields (name, type, size) from
// which its default field objects are made. Not synchronized.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/FieldTypes.h"

namespace framework {

struct TFieldDef {
  std::string Name;
  TFieldType DataType = ftUnknown;
  int32_t Size = 0;  // characters for text types, else 0
  bool Required = false;
  int32_t FieldNo = 0;  // 1-based position among the definitions
};

class TFieldDefs {
 public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  const TFieldDef& Items(int32_t i) const { return items_.at(static_cast<size_t>(i)); }
  TFieldDef& Add(const std::string& name, TFieldType type, int32_t size = 0, bool required = false);
  void Clear() { items_.clear(); }
  // Position of the definition named name (ASCII case ignored), -1 when none.
  int32_t IndexOf(const std::string& name) const;
  // The definition named name; "Field '%s' not found" when none.
  const TFieldDef& Find(const std::string& name) const;
  // True once the definitions describe the open dataset.
  bool Updated = false;

 private:
  std::vector<TFieldDef> items_;
};

// ASCII case-insensitive equality of names.
bool SameText(const std::string& a, const std::string& b);

}  // namespace framework
