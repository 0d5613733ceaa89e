// The table access objects of the collection database. TCategoryDao reads, adds and deletes
// category records through the open "category" table and moves that table's cursor; the other
// two have no operations in this module. Used on the user-interface thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "store/AppDao.h"
#include "store/CategorySource.h"
#include "store/valueObject.h"

namespace store {

class TCategoryDao {
 public:
  // Works on app's category table; app and settings must outlive this object.
  TCategoryDao(TAppDao& app, const TCollectionSettings& settings)
      : app_(app), settings_(settings) {}

  // A new object filled from the record with that id (first in "ById" order), or null.
  std::unique_ptr<TCategoryObject> FindById(std::int32_t id);
  // Deletes the record with that id unless it is missing or its name is reserved.
  void DeleteById(std::int32_t id);
  // The largest "id" of the table, at least 0.
  std::int32_t GetMaxId();
  // Id = GetMaxId() + 1, the given parent, everything else zero or empty; nothing is written.
  std::unique_ptr<TCategoryObject> NewCategory(std::int32_t parentId);
  // Empties list, then appends one object per record in the table's record order.
  void ListAll(TCategoryList& list);
  // Appends a record with the object's id, parent id, level, name, path and comment (texts are
  // cut to the field's 64 characters). No check for duplicates.
  void Insert(const TCategoryObject& category);
  // Closes and opens the table again, so records other processes wrote since become visible.
  void ReopenTable();

 private:
  engine::TTinyTable& Table();

  TAppDao& app_;
  const TCollectionSettings& settings_;
};

// The flash item and options tables have no operations here.
class TFlashItemDao {};
class TOptionsDao {};

}  // namespace store
