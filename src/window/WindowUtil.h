// TWindowUtil, through which an editor dialog is opened and its result handed back, and the
// editor dialog as it sees one, free of any widget toolkit. Used on the user-interface thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "store/valueObject.h"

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

}  // namespace window
