// TCategoryManage, the modal dialog in which the user names a new category and picks its
// folder, in Qt Widgets. Used on the user-interface thread.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "store/CategorySource.h"
#include "window/CategoryManageLogic.h"
#include "window/WindowServices.h"
#include "window/WindowUtil.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace window {

class TCategoryManage : public QDialog, public ICategoryEditorForm, private ICategoryManageView {
 public:
  // categories and desktop must outlive the dialog.
  TCategoryManage(TWindowUtil& util, store::ICategorySource& categories, IDesktop& desktop,
                  QWidget* parent = nullptr);
  ~TCategoryManage() override;

  // The class of this dialog for TWindowUtil::ShowEditor.
  static TEditorClass Class(store::ICategorySource& categories, IDesktop& desktop,
                            QWidget* parent = nullptr);

  void ShowModal() override;
  void Close() override;
  // Runs the dialog's creation rules without the modal loop (for scripts and tests).
  void FormCreate() { logic_.FormCreate(); }
  TCategoryManageLogic& Logic() { return logic_; }

  QLabel* Label1;
  QLineEdit* edtcatname;
  QLabel* Label2;
  QLineEdit* edtcatpath;
  QPushButton* BitBtn1;
  QLabel* lblCatHint;
  QPushButton* btnOk;
  QPushButton* btnCancel;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  std::string CategoryName() const override;
  void SetCategoryName(const std::string& text) override;
  std::string CategoryPath() const override;
  void SetCategoryPath(const std::string& text) override;
  void SetHint(const std::string& text) override;
  void SetOkEnabled(bool enabled) override;
  void SetCaption(const std::string& text) override;

  TCategoryManageLogic logic_;
  bool closing_ = false;
};

}  // namespace window
