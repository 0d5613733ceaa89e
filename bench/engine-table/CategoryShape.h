// The fields of the category-shaped table the engine benchmarks measure: the collection
// database's category table (18 fields, 463 bytes a record).
#pragma once

#include <vector>

#include "engine/TinyDBFileIO.h"

namespace bench {

inline std::vector<engine::TFieldItem> CategoryFields() {
  using engine::NewFieldItem;
  using namespace framework;
  return {NewFieldItem("id", ftLargeint),          NewFieldItem("parent_id", ftLargeint),
          NewFieldItem("level", ftLargeint),       NewFieldItem("name", ftString, 64),
          NewFieldItem("path", ftString, 64),      NewFieldItem("comment", ftString, 64),
          NewFieldItem("ext_str_1", ftString, 50), NewFieldItem("ext_str_2", ftString, 50),
          NewFieldItem("ext_str_3", ftString, 50), NewFieldItem("ext_str_4", ftString, 50),
          NewFieldItem("ext_int_1", ftLargeint),   NewFieldItem("ext_int_2", ftLargeint),
          NewFieldItem("ext_int_3", ftLargeint),   NewFieldItem("ext_int_4", ftLargeint),
          NewFieldItem("ext_bool_1", ftBoolean),   NewFieldItem("ext_bool_2", ftBoolean),
          NewFieldItem("ext_bool_3", ftBoolean),   NewFieldItem("ext_bool_4", ftBoolean)};
}

}  // namespace bench
