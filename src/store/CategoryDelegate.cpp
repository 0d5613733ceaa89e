// The category delegate and the store's start-up.
#include "store/CategoryDelegate.h"

#include "platform/UserFolders.h"
#include "store/CollectionSchema.h"

namespace store {

void TCategoryDelegate::ReopenCategoryTable() {
  dao_.ReopenTable();
}

const TCategoryList& TCategoryDelegate::ListCategories() {
  // The refill destroys the previous category objects, so pointers taken from an earlier listing
  // dangle after this call.
  dao_.ListAll(categories_);
  current_ = &categories_;
  return categories_;
}

std::unique_ptr<TCategoryObject> TCategoryDelegate::NewCategory(std::int32_t parentId) {
  return dao_.NewCategory(parentId);
}

std::unique_ptr<TCategoryObject> TCategoryDelegate::FindCategory(std::int32_t id) {
  return dao_.FindById(id);
}

bool TCategoryDelegate::AddCategory(TCategoryObject& category) {
  // An empty folder stays empty: a bare separator would name the root of the file system.
  if (!category.Path.empty() && !platform::EndsWithPathDelimiter(category.Path))
    category.Path += platform::PathDelimiter();
  // The path was completed in the caller's own object, so that object and the stored record agree.
  // The refreshed list holds a separate copy read back from the table.
  dao_.Insert(category);
  dao_.ListAll(categories_);
  current_ = &categories_;
  return true;
}

bool TCategoryDelegate::DeleteCategory(std::int32_t id) {
  // A missing id or a reserved name leaves the table as it was; the list is still refreshed and
  // the result is still true.
  dao_.DeleteById(id);
  dao_.ListAll(categories_);
  current_ = &categories_;
  return true;
}

std::unique_ptr<TCollectionStore> InitCollectionStore(const std::string& installPath,
                                                      const std::string& password, TAppDao& app) {
  auto store = std::make_unique<TCollectionStore>();
  store->Settings.DatabasePath = installPath + kDatabaseFileName;
  store->Settings.Password = password;
  // The DAO keeps a reference to Settings inside the heap object, so handing on the unique_ptr
  // does not move what it refers to. The DAO must not outlive this store, nor app.
  store->CategoryDao = std::make_unique<TCategoryDao>(app, store->Settings);
  store->FlashItemDao = std::make_unique<TFlashItemDao>();
  store->OptionsDao = std::make_unique<TOptionsDao>();
  return store;
}

}  // namespace store
