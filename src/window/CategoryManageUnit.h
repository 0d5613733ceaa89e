// The category editor: TWindowUtil, through which an editor dialog is opened and its result
// handed back, and TCategoryManage, the modal dialog in which the user names a new category
// and picks its folder. Used on the user-interface thread.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "store/CategorySource.h"
#include "window/CategoryManageLogic.h"
#include "window/WindowServices.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace window {

class TWindowUtil;

// An open editor dialog as TWindowUtil sees it.
class ICategoryEditorForm {
 public:
  virtual ~ICategoryEditorForm() = default;
  // Runs FormCreate's rules, then the modal loop; returns when the dialog has closed.
  virtual void ShowModal() = 0;
  // Ends the modal loop.
  virtual void Close() = 0;
};

// Makes a dialog for util (the class of editor to open).
using TEditorClass = std::function<std::unique_ptr<ICategoryEditorForm>(TWindowUtil& util)>;

class TWindowUtil {
 public:
  // Opens a dialog of formClass on category in mode and returns once it has closed; the dialog
  // is released then. Category afterwards is the result.
  void ShowEditor(const TEditorClass& formClass, store::TCategoryObject* category,
                  const std::string& mode);
  // Sets the result and closes form (the open one when null).
  void CloseEditor(ICategoryEditorForm* form, store::TCategoryObject* category);

  // An editor is open.
  bool Showing = false;
  // The open editor dialog, or null.
  ICategoryEditorForm* Form = nullptr;
  // The category handed to the editor and, after it closes, its result (null: none); not owned.
  store::TCategoryObject* Category = nullptr;
  // "Add" or "Modify".
  std::string Mode;
};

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
