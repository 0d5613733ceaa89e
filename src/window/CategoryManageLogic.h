// What the category editor dialog does, free of any widget toolkit: it drives a view interface
// that the Qt dialog implements and tests replace with a fake. Used on the user-interface thread.
#pragma once

#include <string>

#include "store/CategorySource.h"
#include "window/WindowServices.h"

namespace window {

class TWindowUtil;
class ICategoryEditorForm;

// The controls of the editor that the logic reads and changes.
class ICategoryManageView {
 public:
  virtual ~ICategoryManageView() = default;
  virtual std::string CategoryName() const = 0;
  // Setting a text equal to the current one is no change (edtcatnameChange does not run).
  virtual void SetCategoryName(const std::string& text) = 0;
  virtual std::string CategoryPath() const = 0;
  virtual void SetCategoryPath(const std::string& text) = 0;
  virtual void SetHint(const std::string& text) = 0;
  virtual void SetOkEnabled(bool enabled) = 0;
  virtual void SetCaption(const std::string& text) = 0;
};

// The editor's modes.
inline constexpr const char* kAddMode = "Add";
inline constexpr const char* kModifyMode = "Modify";

class TCategoryManageLogic {
 public:
  // None is owned; all must outlive this object. form is the dialog the logic closes.
  TCategoryManageLogic(ICategoryManageView& view, ICategoryEditorForm& form, TWindowUtil& util,
                       store::ICategorySource& categories, IDesktop& desktop)
      : view_(view), form_(form), util_(util), categories_(categories), desktop_(desktop) {}

  void FormCreate();
  void InitControls();
  void edtcatnameChange();
  void BitBtn1Click();
  void btnOkClick();
  void btnCancelClick();

  const std::string& Mode() const { return Mode_; }
  const std::string& BasePath() const { return BasePath_; }
  store::TCategoryObject* Category() const { return Category_; }

 private:
  ICategoryManageView& view_;
  ICategoryEditorForm& form_;
  TWindowUtil& util_;
  store::ICategorySource& categories_;
  IDesktop& desktop_;
  std::string Mode_;
  store::TCategoryObject* Category_ = nullptr;
  std::string BasePath_;
};

}  // namespace window
