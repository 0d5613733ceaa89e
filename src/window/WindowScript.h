// Running the Flash list window from a script instead of a person: tick
// items, grab the window to a PNG, press Save. Used by the host programs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "window/WindowServices.h"

class QWidget;

namespace window {

class TFormShowAllSwf;

struct TWindowScript {
  std::string Tick;        // "" (none), "all" or 1-based numbers "1,3"
  bool Save = false;       // press Save after ticking
  std::string Screenshot;  // PNG file to write once the previews have loaded
  // Category steps, run first and in this order, through the tree's own commands:
  std::string Category;        // select the node carrying this id
  std::string AddCategory;     // open the editor on the selected node, type this name, OK;
                               // the new category's node is selected afterwards
  std::string CategoryFolder;  // with AddCategory: the folder, picked as if browsed
  std::string DeleteCategory;  // select the node carrying this id, delete it answering Yes
  // Told the tree (DumpCategoryTree) after each category step; may be empty.
  std::function<void(const std::string&)> Report;
  // True when the window runs on its own, without waiting for a person.
  bool Unattended() const {
    return Save || !Screenshot.empty() || !Category.empty() || !AddCategory.empty() ||
           !DeleteCategory.empty();
  }
};

// The desktop of a scripted window: questions are answered Yes, message boxes are reported
// instead of shown, the folder chooser picks the script's folder; the rest goes to target.
class TScriptDesktop : public IDesktop {
 public:
  // target must outlive this object; report may be empty.
  TScriptDesktop(IDesktop& target, std::string folder,
                 std::function<void(const std::string&)> report)
      : target_(target), folder_(std::move(folder)), report_(std::move(report)) {}
  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;
  bool Confirm(const std::string& text, const std::string& caption) override;
  void SetClipboardText(const std::string& text) override { target_.SetClipboardText(text); }
  void OpenUrl(const std::string& url) override { target_.OpenUrl(url); }
  void StartProgram(const std::string& program, const std::vector<std::string>& args) override {
    target_.StartProgram(program, args);
  }
  std::string BrowseForFolder(const std::string&, const std::string&, const std::string&) override {
    return folder_;
  }
  bool ProgramExists(const std::string& program) const override {
    return target_.ProgramExists(program);
  }

 private:
  void Report(const std::string& text) {
    if (report_) report_(text);
  }
  IDesktop& target_;
  std::string folder_;
  std::function<void(const std::string&)> report_;
};

// Splits the options --tick SPEC, --save, --screenshot FILE, --category ID,
// --add-category NAME, --category-folder PATH and --delete-category ID from
// the other arguments (returned in order). Raises std::invalid_argument for an
// option without its value or an unknown option.
std::vector<std::string> ParseWindowScript(const std::vector<std::string>& args,
                                           TWindowScript& script);

// Ticks "all" items or the 1-based item numbers of spec ("1,3"). Raises
// std::invalid_argument for anything else or a number out of range.
void TickItems(TFormShowAllSwf& form, const std::string& spec);

// The window's category tree as "text=id" lines, indented two blanks per level.
std::string DumpCategoryTree(TFormShowAllSwf& form);

// The widget as it appears on screen, saved as PNG; false when it cannot be written.
bool SaveScreenshot(QWidget& widget, const std::string& path);

// Applies the script to a built window: the category steps, ticks, then
// (unattended) shows it, lets the previews load for at most waitMs, writes the
// screenshot and presses Save; otherwise runs it modally. Returns ShowModal's
// result or 0. Raises std::invalid_argument for an id no node carries; a
// screenshot that cannot be written raises std::runtime_error after Save.
int RunWindowScript(TFormShowAllSwf& form, const TWindowScript& script, int waitMs = 3000);

}  // namespace window
