// Scripted runs of the Flash list window.
#include "window/WindowScript.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <stdexcept>

#include "base/Text.h"
#include "window/CategoryManageUnit.h"
#include "window/FlashPlayer.h"
#include "window/Messages.h"
#include "window/UnitShowAllSwf.h"

namespace window {

void TickItems(TFormShowAllSwf& form, const std::string& spec) {
  FlashItems& items = form.Logic().Items();
  for (int index : ParseTickList(spec, items.Count()))
    if (auto* box = dynamic_cast<QCheckBox*>(items.Items(index).CheckBox)) box->setChecked(true);
}

bool SaveScreenshot(QWidget& widget, const std::string& path) {
  return widget.grab().save(QString::fromStdString(path), "PNG");
}

std::string DumpCategoryTree(TFormShowAllSwf& form) {
  return DumpCategoryTree(form.TreeView());
}

namespace {

// Types the name into the editor the add command opens and presses OK, as a person would.
void AddThroughEditor(TFormShowAllSwf& form, const TWindowScript& script) {
  // Runs inside the editor's modal loop; nothing happens when no editor opened.
  QTimer::singleShot(0, &form,
                     [&form, name = script.AddCategory, browse = !script.CategoryFolder.empty()] {
                       auto* editor = dynamic_cast<TCategoryManage*>(form.WindowUtil().Form);
                       if (editor == nullptr) return;
                       editor->edtcatname->setText(QString::fromStdString(name));
                       if (browse) editor->BitBtn1->click();
                       editor->btnOk->click();
                     });
  form.AddaCategoryMenu->trigger();
}

}  // namespace

int RunWindowScript(TFormShowAllSwf& form, const TWindowScript& script, int waitMs) {
  RunCategorySteps(
      form.TreeView(), script,
      {[&] { AddThroughEditor(form, script); }, [&] { form.DeleteCategoryMenu->trigger(); }});
  if (!script.Tick.empty()) TickItems(form, script.Tick);
  if (!script.Unattended()) return form.ShowModal();
  form.show();
  bool screenshotWritten = true;
  if (!script.Screenshot.empty()) {
    auto loading = [&form] {
      for (int k = 0; TFlashPlayer* player = form.PlayerOf(k); ++k)
        if (player->Preview() == TFlashPlayer::TPreview::pvLoading) return true;
      return false;
    };
    const QDeadlineTimer deadline(waitMs);
    while (loading() && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    screenshotWritten = SaveScreenshot(form, script.Screenshot);
  }
  // The picture is a by-product: a path that cannot be written is reported
  // once the movies are on their way, never instead of them.
  if (script.Save) form.btnSave->click();
  form.close();
  if (!screenshotWritten)
    throw std::runtime_error(base::FormatText(kCannotWriteScreenshot, {script.Screenshot}));
  return 0;
}

}  // namespace window
