// What the category tree and the category editor need from the collection store, so that the
// window can be driven by the real delegate or by a double. Used on the user-interface thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "store/valueObject.h"

namespace store {

// A list that owns its categories: emptying it frees them.
using TCategoryList = std::vector<std::unique_ptr<TCategoryObject>>;

// What the category tree and the category editor need from the store.
class ICategorySource {
 public:
  virtual ~ICategorySource() = default;
  virtual void ReopenCategoryTable() = 0;
  // The refreshed list; owned by the source, valid until its next listing, addition or deletion.
  virtual const TCategoryList& ListCategories() = 0;
  // A new category (caller owns) with the next free id below parentId.
  virtual std::unique_ptr<TCategoryObject> NewCategory(std::int32_t parentId) = 0;
  // A copy of the category with that id (caller owns), or null.
  virtual std::unique_ptr<TCategoryObject> FindCategory(std::int32_t id) = 0;
  // Stores the category, its path ending with the separator (the object is changed); the list
  // is refreshed. True.
  virtual bool AddCategory(TCategoryObject& category) = 0;
  // Deletes the category unless it is reserved; the list is refreshed. True.
  virtual bool DeleteCategory(std::int32_t id) = 0;
  // The list last filled by a listing, addition or deletion; null before the first.
  virtual const TCategoryList* CurrentCategoryList() const = 0;
};

}  // namespace store
