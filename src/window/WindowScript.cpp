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
#include <set>
#include <stdexcept>

#include "base/Text.h"
#include "window/CategoryManageUnit.h"
#include "window/FlashPlayer.h"
#include "window/Messages.h"
#include "window/UnitShowAllSwf.h"

namespace window {

std::vector<std::string> ParseWindowScript(const std::vector<std::string>& args,
                                           TWindowScript& script) {
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument(arg + " needs a value");
      return args[++i];
    };
    if (arg == "--tick")
      script.Tick = value();
    else if (arg == "--screenshot")
      script.Screenshot = value();
    else if (arg == "--save")
      script.Save = true;
    else if (arg == "--category")
      script.Category = value();
    else if (arg == "--add-category")
      script.AddCategory = value();
    else if (arg == "--category-folder")
      script.CategoryFolder = value();
    else if (arg == "--delete-category")
      script.DeleteCategory = value();
    else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0)
      throw std::invalid_argument(base::FormatText(kUnknownOption, {arg}));
    else
      rest.push_back(arg);
  }
  return rest;
}

void TickItems(TFormShowAllSwf& form, const std::string& spec) {
  FlashItems& items = form.Logic().Items();
  auto tick = [&items](int index) {
    if (auto* box = dynamic_cast<QCheckBox*>(items.Items(index).CheckBox)) box->setChecked(true);
  };
  if (spec == "all") {
    for (std::size_t k = 0; k < items.Count(); ++k) tick(static_cast<int>(k));
    return;
  }
  std::size_t start = 0;
  while (start <= spec.size()) {
    const std::size_t comma = std::min(spec.find(',', start), spec.size());
    const std::string part = spec.substr(start, comma - start);
    if (part.empty() || part.size() > 6 ||
        part.find_first_not_of("0123456789") != std::string::npos)
      throw std::invalid_argument(base::FormatText(kBadItemList, {spec}));
    const int number = std::stoi(part);
    if (number < 1 || static_cast<std::size_t>(number) > items.Count())
      throw std::invalid_argument(base::FormatText(kNoSuchItem, {part}));
    tick(number - 1);
    start = comma + 1;
  }
}

bool SaveScreenshot(QWidget& widget, const std::string& path) {
  return widget.grab().save(QString::fromStdString(path), "PNG");
}

void TScriptDesktop::ShowMessage(const std::string& text) {
  Report("message: " + text);
}

void TScriptDesktop::ShowError(const std::string& text) {
  Report("error: " + text);
}

bool TScriptDesktop::Confirm(const std::string& text, const std::string& caption) {
  Report("question: " + caption + ": " + text + " -> Yes");
  return true;
}

std::string DumpCategoryTree(TFormShowAllSwf& form) {
  ITreeView& tree = form.TreeView();
  std::string out;
  for (TTreeNode* node = tree.FirstNode(); node != nullptr; node = tree.NextNode(node)) {
    int depth = 0;
    for (TTreeNode* p = tree.Parent(node); p != nullptr; p = tree.Parent(p)) ++depth;
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + tree.Text(node) + "=" +
           std::to_string(tree.Data(node)) + "\n";
  }
  return out;
}

namespace {

std::int32_t ParseId(const std::string& text) {
  std::size_t used = 0;
  long long value = 0;
  try {
    value = std::stoll(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || text.empty() || value < INT32_MIN || value > INT32_MAX)
    throw std::invalid_argument("bad category id: " + text);
  return static_cast<std::int32_t>(value);
}

void SelectCategory(TFormShowAllSwf& form, const std::string& id) {
  TTreeNode* node = FindNodeByData(form.TreeView(), ParseId(id));
  if (node == nullptr) throw std::invalid_argument("no category node carries id " + id);
  form.TreeView().Select(node);
}

void ReportTree(TFormShowAllSwf& form, const TWindowScript& script, const std::string& step) {
  if (script.Report) script.Report(step + "\n" + DumpCategoryTree(form));
}

// Types the name into the editor the add command opens and presses OK, as a person would.
void AddThroughEditor(TFormShowAllSwf& form, const TWindowScript& script) {
  std::set<std::int32_t> before;
  ITreeView& tree = form.TreeView();
  for (TTreeNode* n = tree.FirstNode(); n != nullptr; n = tree.NextNode(n))
    before.insert(tree.Data(n));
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
  for (TTreeNode* n = tree.FirstNode(); n != nullptr; n = tree.NextNode(n))
    if (!before.count(tree.Data(n))) {
      tree.Select(n);
      break;
    }
}

}  // namespace

int RunWindowScript(TFormShowAllSwf& form, const TWindowScript& script, int waitMs) {
  if (!script.Category.empty()) {
    SelectCategory(form, script.Category);
    ReportTree(form, script, "selected category " + script.Category);
  }
  if (!script.AddCategory.empty()) {
    AddThroughEditor(form, script);
    ReportTree(form, script, "added category " + script.AddCategory);
  }
  if (!script.DeleteCategory.empty()) {
    SelectCategory(form, script.DeleteCategory);
    form.DeleteCategoryMenu->trigger();
    ReportTree(form, script, "deleted category " + script.DeleteCategory);
  }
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
