// Scripted runs of the native Flash list window.
#include "window/win32/WindowScript.h"

#include <stdexcept>

#include "base/Text.h"
#include "window/Messages.h"
#include "window/win32/CategoryManageUnit.h"
#include "window/win32/UnitShowAllSwf.h"

namespace window::win32 {

namespace {

// Types the name into the editor the add command opens and presses OK, as a person would.
void AddThroughEditor(TFormShowAllSwf& form, const TWindowScript& script) {
  // Runs inside the editor's modal loop; nothing happens when no editor opened.
  form.RunLater([&form, name = script.AddCategory, browse = !script.CategoryFolder.empty()] {
    auto* editor = dynamic_cast<TCategoryManage*>(form.WindowUtil().Form);
    if (editor == nullptr) return;
    SetText(editor->edtcatname, name);
    if (browse) Click(editor->BitBtn1);
    Click(editor->btnOk);
  });
  form.Command(TFormShowAllSwf::kAddaCategoryMenu);
  PumpMessages();  // the step above when no editor took it
}

void Settle(int ms) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(std::max(ms, 0));
  do {
    PumpMessages();
    Sleep(10);
  } while (GetTickCount64() < end);
  PumpMessages();
}

}  // namespace

void TickItems(TFormShowAllSwf& form, const std::string& spec) {
  for (int index : ParseTickList(spec, form.Logic().Items().Count()))
    SetChecked(form.CheckBoxOf(index), true);
}

std::string DumpCategoryTree(TFormShowAllSwf& form) {
  return window::DumpCategoryTree(form.TreeView());
}

bool SaveScreenshot(TFormShowAllSwf& form, const std::string& path) {
  RedrawWindow(form.FormShowAllSwf, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  return SaveClientAreaBmp(form.FormShowAllSwf, path);
}

int RunWindowScript(TFormShowAllSwf& form, const TWindowScript& script, int waitMs) {
  RunCategorySteps(form.TreeView(), script,
                   {[&] { AddThroughEditor(form, script); },
                    [&] { form.Command(TFormShowAllSwf::kDeleteCategoryMenu); }});
  if (!script.Tick.empty()) TickItems(form, script.Tick);
  if (!script.Unattended()) return form.ShowModal();
  form.Show();
  bool screenshotWritten = true;
  if (!script.Screenshot.empty()) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(std::max(waitMs, 0));
    while (form.PreviewsLoading() && GetTickCount64() < end) Settle(20);
    Settle(100);
    screenshotWritten = SaveScreenshot(form, script.Screenshot);
  }
  // The picture is a by-product: a path that cannot be written is reported once the movies
  // are on their way, never instead of them.
  if (script.Save) Click(form.btnSave);
  if (!form.Closed()) form.Command(TFormShowAllSwf::kbtnClose);
  if (!screenshotWritten)
    throw std::runtime_error(base::FormatText(kCannotWriteScreenshot, {script.Screenshot}));
  return 0;
}

}  // namespace window::win32
