// The category editor's rules.
#include "window/CategoryManageLogic.h"

#include <limits>
#include <stdexcept>

#include "base/Text.h"
#include "platform/FileSystem.h"
#include "platform/UserFolders.h"
#include "window/Messages.h"
#include "window/WindowUtil.h"

namespace window {

namespace {

std::string Hint(std::int64_t id, const std::string& name) {
  return base::FormatText(kEditorHintFormat, {std::to_string(id), name});
}

}  // namespace

void TCategoryManageLogic::FormCreate() {
  // Category and mode are copied before InitControls runs, because it branches on both.
  Category_ = util_.Category;
  Mode_ = util_.Mode;
  InitControls();
  if (Mode_ == kModifyMode) view_.SetCaption(std::string(kEditorModifyCaption));
}

void TCategoryManageLogic::InitControls() {
  if (Category_ == nullptr) return;
  if (Mode_ == kModifyMode) {
    view_.SetCategoryName(Category_->Name);
    view_.SetCategoryPath(Category_->Path);
  } else if (Mode_ == kAddMode) {
    // FindCategory takes a 32-bit id. Without this check the cast could turn a parent id of
    // 4294967297 into 1 and show the wrong parent.
    if (Category_->ParentId < std::numeric_limits<std::int32_t>::min() ||
        Category_->ParentId > std::numeric_limits<std::int32_t>::max())
      throw std::out_of_range("parent id " + std::to_string(Category_->ParentId) +
                              " is outside the 32-bit range");
    std::unique_ptr<store::TCategoryObject> parent =
        categories_.FindCategory(static_cast<std::int32_t>(Category_->ParentId));
    // When no parent record is found, name, hint and path are left as they are and BasePath_ is
    // not set.
    if (parent) {
      view_.SetCategoryName(Category_->Name);
      view_.SetHint(Hint(parent->Id, parent->Name));
      view_.SetCategoryPath(parent->Path);
      BasePath_ = parent->Path;
    }
  }
}

void TCategoryManageLogic::edtcatnameChange() {
  view_.SetOkEnabled(true);
  // The path is rebuilt from the parent's folder at each change of the name: base "/flashes/" and
  // name "New" give "/flashes/New". In add mode this also replaces a folder picked by browsing; in
  // modify mode the path stays.
  if (Mode_ == kAddMode) view_.SetCategoryPath(BasePath_ + view_.CategoryName());
}

void TCategoryManageLogic::BitBtn1Click() {
  const std::string path = desktop_.BrowseForFolder(std::string(kBrowseFolderTitle), "", "");
  // An empty result leaves the path shown so far in place.
  if (!path.empty()) view_.SetCategoryPath(path);
}

void TCategoryManageLogic::btnOkClick() {
  // Read once, so the text tested, the folder made and the path stored are the same.
  const std::string path = view_.CategoryPath();
  if (path.empty()) {
    desktop_.ShowMessage(std::string(kNoPathText));
    util_.CloseEditor(&form_, nullptr);
    return;
  }
  // A folder text without a root (a category added through the root node, whose base folder
  // is empty) is accepted and made below the process's current folder.
  bool made = false;
  try {
    // If this throws EOSError, made stays false and the editor closes without a category after the
    // message. A plain false closes it the same way, but with no message.
    made = platform::ForceDirectories(path);
  } catch (const platform::EOSError& error) {
    desktop_.ShowMessage(error.what());
  }
  if (made && Category_ != nullptr) {
    // The category is changed only once its folder exists, so a failure leaves the object with its
    // old name and path.
    Category_->Name = view_.CategoryName();
    Category_->Path = path;
    util_.CloseEditor(&form_, Category_);
  } else {
    util_.CloseEditor(&form_, nullptr);
  }
}

void TCategoryManageLogic::btnCancelClick() {
  // Dropping the pointer means a later btnOkClick could not hand the category over; the null
  // passed on is the same result a failed OK gives.
  Category_ = nullptr;
  util_.CloseEditor(&form_, nullptr);
}

}  // namespace window
