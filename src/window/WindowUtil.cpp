// Opening an editor dialog and handing its result back.
#include "window/WindowUtil.h"

namespace window {

// Blocks in the dialog's modal loop; CloseEditor stores the result in Category and ends that loop,
// and the opener reads Category afterwards.
void TWindowUtil::ShowEditor(const TEditorClass& formClass, store::TCategoryObject* category,
                             const std::string& mode) {
  Mode = mode;
  Category = category;
  std::unique_ptr<ICategoryEditorForm> form = formClass(*this);
  // Set before the loop starts, so CloseEditor can find the dialog.
  Form = form.get();
  Showing = true;
  form->ShowModal();
  Form = nullptr;
  Showing = false;
}

void TWindowUtil::CloseEditor(ICategoryEditorForm* form, store::TCategoryObject* category) {
  Category = category;
  if (ICategoryEditorForm* target = form ? form : Form) target->Close();
  Showing = false;
}

}  // namespace window
