// The category editor as a native dialog: the user names a new category and picks its folder.
// The rules are TCategoryManageLogic's. User-interface thread only.
#pragma once

#include <memory>
#include <string>

#include "store/CategorySource.h"
#include "window/CategoryManageLogic.h"
#include "window/WindowServices.h"
#include "window/WindowUtil.h"
#include "window/win32/Win32Ui.h"

namespace window::win32 {

class TCategoryManage : public ICategoryEditorForm, private ICategoryManageView {
 public:
  // Creates the dialog (hidden) over owner (may be null); categories and desktop must outlive
  // it.
  TCategoryManage(TWindowUtil& util, store::ICategorySource& categories, IDesktop& desktop,
                  HWND owner);
  ~TCategoryManage() override;
  TCategoryManage(const TCategoryManage&) = delete;
  TCategoryManage& operator=(const TCategoryManage&) = delete;

  void ShowModal() override;
  void Close() override;
  TCategoryManageLogic& Logic() { return logic_; }

  HWND CategoryManage = nullptr;
  HWND Label1 = nullptr;
  HWND edtcatname = nullptr;
  HWND Label2 = nullptr;
  HWND edtcatpath = nullptr;
  HWND BitBtn1 = nullptr;
  HWND lblCatHint = nullptr;
  HWND btnOk = nullptr;
  HWND btnCancel = nullptr;

  static constexpr int kBitBtn1 = 110;
  static constexpr int kEdtCatName = 111;

  LRESULT Procedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  std::string CategoryName() const override;
  void SetCategoryName(const std::string& text) override;
  std::string CategoryPath() const override;
  void SetCategoryPath(const std::string& text) override;
  void SetHint(const std::string& text) override;
  void SetOkEnabled(bool enabled) override;
  void SetCaption(const std::string& text) override;

  TCategoryManageLogic logic_;
  HWND owner_;
  bool closing_ = false;
};

// The class of the native editor for TWindowUtil::ShowEditor: each dialog is owned by the
// window active when it opens. categories and desktop must outlive every dialog.
TEditorClass CategoryManageClass(store::ICategorySource& categories, IDesktop& desktop);

}  // namespace window::win32
