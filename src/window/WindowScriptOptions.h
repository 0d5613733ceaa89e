// What a script asks of the Flash list window instead of a person, free of any widget
// toolkit: the options, the item list to tick, and the desktop that answers for the user.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "window/CategoryTree.h"
#include "window/WindowServices.h"

namespace window {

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

// The 0-based item indexes that spec names among count items: "all", or 1-based numbers
// "1,3". Raises std::invalid_argument for anything else or a number out of range.
std::vector<int> ParseTickList(const std::string& spec, std::size_t count);

// A category id of a script; raises std::invalid_argument for anything but a 32-bit number.
std::int32_t ParseCategoryId(const std::string& text);

// The tree as "text=id" lines, indented two blanks per level.
std::string DumpCategoryTree(const ITreeView& tree);

// What a toolkit's window does for the category steps of a script, through its own commands.
struct TCategoryStepCommands {
  // Opens the editor on the selected node, types the script's name (and picks its folder when
  // it names one) and presses OK, as a person would; returns once the editor has closed.
  std::function<void()> AddThroughEditor;
  // Deletes the selected node's category through the tree's menu command.
  std::function<void()> DeleteSelected;
};

// Runs the script's category steps in their order on the window's tree: select the node
// carrying Category; add AddCategory below the selected node and select the new node; select
// and delete DeleteCategory. Reports the tree after each step. Raises std::invalid_argument
// when an id names no node.
void RunCategorySteps(ITreeView& tree, const TWindowScript& script,
                      const TCategoryStepCommands& commands);

}  // namespace window
