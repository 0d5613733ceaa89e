// TVariant: a field value of any type, or Null; the value type of AsVariant,
// of key searches and of AppendRecord's value lists.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace framework {

struct TNull {
  bool operator==(const TNull&) const = default;
};

using TVariant = std::variant<TNull, bool, int32_t, int64_t, double, std::string>;

inline bool VarIsNull(const TVariant& v) {
  return std::holds_alternative<TNull>(v);
}

}  // namespace framework
