// The service objects the window and the category editor use: TCategoryDelegate keeps the
// category list the tree is filled from; the other two hold their (unused) contents. Used on
// the user-interface thread.
#pragma once

#include <cstdint>
#include <memory>

#include "store/CategoryDao.h"
#include "store/CategorySource.h"

namespace store {

class TCategoryDelegate : public ICategorySource {
 public:
  explicit TCategoryDelegate(TCategoryDao& dao) : dao_(dao) {}

  void ReopenCategoryTable() override;
  const TCategoryList& ListCategories() override;
  std::unique_ptr<TCategoryObject> NewCategory(std::int32_t parentId) override;
  std::unique_ptr<TCategoryObject> FindCategory(std::int32_t id) override;
  bool AddCategory(TCategoryObject& category) override;
  bool DeleteCategory(std::int32_t id) override;
  const TCategoryList* CurrentCategoryList() const override { return current_; }

  const TCategoryList& Categories() const { return categories_; }

 private:
  TCategoryDao& dao_;
  TCategoryList categories_;
  const TCategoryList* current_ = nullptr;
};

// The companion application keeps its download list through this delegate; this module never
// fills it.
class TFlashItemDelegate {};

class TOptionsDelegate {
 public:
  TOptionsObject& Options() { return options_; }

 private:
  TOptionsObject options_;
};

// What the module's start-up makes of the store before the database is opened: the file's
// place and the three table access objects.
struct TCollectionStore {
  TCollectionSettings Settings;
  std::unique_ptr<TCategoryDao> CategoryDao;
  std::unique_ptr<TFlashItemDao> FlashItemDao;
  std::unique_ptr<TOptionsDao> OptionsDao;
};

// DatabasePath := installPath + "moviro.dat" (a plain concatenation; an empty install path
// leaves the bare name, found in the current folder); the three DAOs over app.
std::unique_ptr<TCollectionStore> InitCollectionStore(const std::string& installPath,
                                                      const std::string& password, TAppDao& app);

}  // namespace store
