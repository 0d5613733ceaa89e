// TIndexDefs: the descriptions of a dataset's indexes (name, fields joined
// with ";" or ",", options). Not synchronized.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace framework {

enum TIndexOption : uint32_t {
  ixPrimary = 1,
  ixUnique = 2,
  ixDescending = 4,
  ixCaseInsensitive = 8,
  ixExpression = 16,
  ixNonMaintained = 32,
};
using TIndexOptions = uint32_t;

struct TIndexDef {
  std::string Name;
  std::string Fields;
  TIndexOptions Options = 0;
};

class TIndexDefs {
 public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  const TIndexDef& Items(int32_t i) const { return items_.at(static_cast<size_t>(i)); }
  TIndexDef& Add(const std::string& name, const std::string& fields, TIndexOptions options);
  void Clear() { items_.clear(); }
  // Position of the index named name (ASCII case ignored), -1 when none.
  int32_t IndexOf(const std::string& name) const;
  // The index named name; "Index '%s' not found" when none.
  const TIndexDef& Find(const std::string& name) const;
  // The first index whose field list equals fields (case ignored), null when none.
  const TIndexDef* FindIndexForFields(const std::string& fields) const;
  bool Updated = false;

 private:
  std::vector<TIndexDef> items_;
};

// The names in a field list separated by ";" or ",", trimmed.
std::vector<std::string> SplitFieldNames(const std::string& fields);

}  // namespace framework
