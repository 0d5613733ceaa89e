// The collection database's tables, indexes and default rows.
#include "store/CollectionSchema.h"

namespace store {

namespace {

using engine::NewFieldItem;

// Numbers run from 1 to count inclusive: stem "ext_str_" with count 4 adds ext_str_1 to ext_str_4.
void AddNumbered(std::vector<engine::TFieldItem>& fields, const char* stem, int count,
                 std::int32_t type, std::int32_t size) {
  for (int i = 1; i <= count; ++i)
    fields.push_back(NewFieldItem(std::string(stem) + std::to_string(i), type, size));
}

// Field order matters, since CategoryRow supplies its values by position. The count is 3 whole
// numbers, 3 texts and 3 groups of 4 extras, 18 in all; a field added, dropped or moved here needs
// the same change there.
TTableSchema MakeCategorySchema() {
  TTableSchema t{kCategoryTableName, {}, {{kByIdIndexName, 0, {"id"}}}};
  for (const char* name : {"id", "parent_id", "level"})
    t.Fields.push_back(NewFieldItem(name, engine::ftLargeint));
  for (const char* name : {"name", "path", "comment"})
    t.Fields.push_back(NewFieldItem(name, engine::ftString, 64));
  AddNumbered(t.Fields, "ext_str_", 4, engine::ftString, 50);
  AddNumbered(t.Fields, "ext_int_", 4, engine::ftLargeint, 0);
  AddNumbered(t.Fields, "ext_bool_", 4, engine::ftBoolean, 0);
  return t;
}

// Eleven named fields and twelve extras make 23. A new file gets no rows for this table, so no row
// builder has to follow its order.
TTableSchema MakeFlashItemSchema() {
  TTableSchema t{
      kFlashItemTableName, {}, {{kByIdIndexName, 0, {"id"}}, {kByUrlIndexName, 0, {"url"}}}};
  t.Fields = {
      NewFieldItem("id", engine::ftLargeint),
      NewFieldItem("category_id", engine::ftLargeint),
      NewFieldItem("down_state", engine::ftString, 1),
      NewFieldItem("down_class", engine::ftString, 32),
      NewFieldItem("url", engine::ftString, 255),
      NewFieldItem("category_name", engine::ftString, 255),
      NewFieldItem("savepath", engine::ftString, 255),
      NewFieldItem("savefilename", engine::ftString, 100),
      NewFieldItem("startmode", engine::ftString, 1),
      NewFieldItem("comment", engine::ftString, 300),
      NewFieldItem("down_immediate_flag", engine::ftBoolean),
  };
  AddNumbered(t.Fields, "ext_str_", 4, engine::ftString, 50);
  AddNumbered(t.Fields, "ext_int_", 4, engine::ftLargeint, 0);
  AddNumbered(t.Fields, "ext_bool_", 4, engine::ftBoolean, 0);
  return t;
}

// Twelve switches, two texts and 4 + 4 + 10 extras make 32 fields, and DefaultOptionsRow must list
// its values in this same order. b_flashPlayerPath is a Boolean; the path text has its own field,
// str_flashPlayerPath.
TTableSchema MakeOptionsSchema() {
  TTableSchema t{kOptionsTableName, {}, {}};
  for (const char* name :
       {"b_downok_remind", "b_start_minimize", "b_pause_movie", "b_auto_start", "b_pop_task_added",
        "b_pop_task_finished", "b_pop_task_failed", "b_xpstyle", "b_show_movirobar",
        "b_show_miniwin", "b_preview", "b_flashPlayerPath"})
    t.Fields.push_back(NewFieldItem(name, engine::ftBoolean));
  t.Fields.push_back(NewFieldItem("str_flashPlayerPath", engine::ftString, 255));
  t.Fields.push_back(NewFieldItem("version", engine::ftString, 20));
  AddNumbered(t.Fields, "ext_str_", 4, engine::ftString, 50);
  AddNumbered(t.Fields, "ext_int_", 4, engine::ftLargeint, 0);
  AddNumbered(t.Fields, "ext_bool_", 10, engine::ftBoolean, 0);
  return t;
}

}  // namespace

const TTableSchema& CategorySchema() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid; the language makes this first construction safe between threads. The two functions
  // below work the same way.
  static const TTableSchema schema = MakeCategorySchema();
  return schema;
}

const TTableSchema& FlashItemSchema() {
  static const TTableSchema schema = MakeFlashItemSchema();
  return schema;
}

const TTableSchema& OptionsSchema() {
  static const TTableSchema schema = MakeOptionsSchema();
  return schema;
}

std::vector<TCategoryObject> DefaultCategories(const std::string& flashesFolder, char delimiter) {
  // flashesFolder must already end with delimiter, as none is put between the two: "/flashes/" and
  // "Mtv" give "/flashes/Mtv/".
  auto folder = [&](const char* name) { return flashesFolder + name + delimiter; };
  std::vector<TCategoryObject> rows(6);
  // The position decides the id (index 0 gets 1, index 5 gets 6) and also the folder rules below,
  // so reordering the names changes both.
  const char* names[] = {kDownloadingName, kDownloadedName, kDeletedName, "Mtv", "Game", "Fun"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i].Id = static_cast<std::int64_t>(i + 1);
    rows[i].Name = names[i];
  }
  // Index 1 is "Downloaded", which takes the base folder itself. Indexes 0 and 2 are skipped and
  // keep an empty path; the loop from 3 covers "Mtv", "Game" and "Fun".
  rows[1].Path = flashesFolder;
  for (std::size_t i = 3; i < rows.size(); ++i) rows[i].Path = folder(names[i]);
  return rows;
}

TRowValues CategoryRow(const TCategoryObject& category) {
  // Level is the only 32-bit member, so it is widened explicitly to match the 64-bit alternative
  // of TFieldValue.
  TRowValues row = {category.Id,   category.ParentId, std::int64_t{category.Level},
                    category.Name, category.Path,     category.Comment};
  // Four texts, four numbers and four Booleans, in the order MakeCategorySchema adds its extras;
  // with the six values above they fill all 18 fields.
  for (int i = 0; i < 4; ++i) row.emplace_back(std::string());
  for (int i = 0; i < 4; ++i) row.emplace_back(std::int64_t{0});
  for (int i = 0; i < 4; ++i) row.emplace_back(false);
  return row;
}

TRowValues DefaultOptionsRow() {
  // b_downok_remind .. b_flashPlayerPath, in field order.
  TRowValues row = {true, false, true, false, false, false, false, true, true, true, true, false};
  row.emplace_back(std::string());       // str_flashPlayerPath
  // Wrapped in std::string because a bare literal is a pointer, which under the original C++17
  // variant rules would choose the bool alternative.
  row.emplace_back(std::string("5.0"));  // version
  for (int i = 0; i < 4; ++i) row.emplace_back(std::string());
  for (int i = 0; i < 4; ++i) row.emplace_back(std::int64_t{0});
  // Ten Booleans here, not the four of the other tables, to match the count in MakeOptionsSchema.
  for (int i = 0; i < 10; ++i) row.emplace_back(false);
  return row;
}

}  // namespace store
