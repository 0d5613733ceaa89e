// Category records through the open "category" table.
#include "store/CategoryDao.h"

#include <algorithm>
#include <stdexcept>

#include "engine/TinyTable.h"
#include "framework/Field.h"
#include "store/CollectionSchema.h"

namespace store {

namespace {

// The 64-bit fields are read and written through their 32-bit access: read values are widened
// with their sign, written ones are the low 32 bits.
std::int64_t ReadInt(engine::TTinyTable& table, const char* name) {
  return table.FieldByName(name).AsInteger();
}

void WriteInt(engine::TTinyTable& table, const char* name, std::int64_t value) {
  // The value goes through the unsigned 32-bit type, so the bits above the low 32 are dropped
  // before the field is set: 4294967297 is stored as 1.
  table.FieldByName(name).SetAsInteger(
      static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
}

// Reads whichever record the table's cursor stands on, so the caller positions it first, by
// FindKey or by First and Next. The "ext_" fields are not carried into the object.
std::unique_ptr<TCategoryObject> ReadCategory(engine::TTinyTable& table) {
  auto category = std::make_unique<TCategoryObject>();
  category->Id = ReadInt(table, "id");
  category->ParentId = ReadInt(table, "parent_id");
  category->Level = static_cast<std::int32_t>(ReadInt(table, "level"));
  category->Name = table.FieldByName("name").AsString();
  category->Path = table.FieldByName("path").AsString();
  category->Comment = table.FieldByName("comment").AsString();
  return category;
}

}  // namespace

// Looked up on each call and not kept, because this object can be built before TAppDao has created
// its tables; until then every operation ends in this logic_error.
engine::TTinyTable& TCategoryDao::Table() {
  engine::TTinyTable* table = app_.CategoryTable();
  if (table == nullptr) throw std::logic_error("the category table is not open");
  return *table;
}

std::unique_ptr<TCategoryObject> TCategoryDao::FindById(std::int32_t id) {
  engine::TTinyTable& table = Table();
  if (!table.FindKey(kByIdIndexName, {framework::TVariant(id)})) return nullptr;
  return ReadCategory(table);
}

void TCategoryDao::DeleteById(std::int32_t id) {
  engine::TTinyTable& table = Table();
  if (!table.FindKey(kByIdIndexName, {framework::TVariant(id)})) return;
  // FindKey has left the cursor on the record to delete, so the name tested is the stored one and
  // Delete acts on that same record.
  if (IsReservedCategoryName(table.FieldByName("name").AsString())) return;
  table.Delete();
}

std::int32_t TCategoryDao::GetMaxId() {
  engine::TTinyTable& table = Table();
  // Starting at 0 makes an empty table give 0, so the first new id is 1. The scan leaves the
  // cursor at the end of the table.
  std::int32_t max = 0;
  for (table.First(); !table.Eof(); table.Next())
    max = std::max(max, table.FieldByName("id").AsInteger());
  return max;
}

std::unique_ptr<TCategoryObject> TCategoryDao::NewCategory(std::int32_t parentId) {
  auto category = std::make_unique<TCategoryObject>();
  // Widened before the addition, so 2147483647 + 1 does not overflow. With the six default rows
  // the result is 7. The id is not reserved: two calls without an Insert between them return the
  // same one.
  category->Id = static_cast<std::int64_t>(GetMaxId()) + 1;
  category->ParentId = parentId;
  return category;
}

void TCategoryDao::ListAll(TCategoryList& list) {
  // Emptying frees the earlier objects, and it happens before Table() can throw, so a failure
  // leaves an empty list and not a stale one.
  list.clear();
  engine::TTinyTable& table = Table();
  for (table.First(); !table.Eof(); table.Next()) list.push_back(ReadCategory(table));
}

void TCategoryDao::Insert(const TCategoryObject& category) {
  engine::TTinyTable& table = Table();
  // Append opens the new record, the assignments fill its fields, and Post stores it; a field set
  // before Append would not belong to this record.
  table.Append();
  WriteInt(table, "id", category.Id);
  WriteInt(table, "parent_id", category.ParentId);
  WriteInt(table, "level", category.Level);
  table.FieldByName("name").SetAsString(category.Name);
  table.FieldByName("path").SetAsString(category.Path);
  table.FieldByName("comment").SetAsString(category.Comment);
  table.Post();
}

void TCategoryDao::ReopenTable() {
  engine::TTinyTable& table = Table();
  // The table is closed before its database, name and password are set again from settings_, which
  // is a reference and so gives the values current at this call.
  table.Close();
  table.SetDatabaseName(settings_.DatabasePath);
  table.SetTableName(kCategoryTableName);
  table.SetPassword(settings_.Password);
  table.Open();
}

}  // namespace store
