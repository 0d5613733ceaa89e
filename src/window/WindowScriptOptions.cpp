// The options of a scripted window run and the desktop that answers for the user.
#include "window/WindowScriptOptions.h"

#include <algorithm>
#include <climits>
#include <set>
#include <stdexcept>

#include "base/Text.h"
#include "window/Messages.h"

namespace window {

// Turns command-line arguments into a TWindowScript and carries out its category steps on a tree.
// ParseWindowScript stores the values as text; ParseTickList and ParseCategoryId check them later,
// when a step uses them. RunCategorySteps reaches the window through ITreeView and the two
// commands it is given, while TScriptDesktop answers dialogs in place of a person and reports what
// they said.
std::vector<std::string> ParseWindowScript(const std::vector<std::string>& args,
                                           TWindowScript& script) {
  // Also receives single-dash arguments and a bare "--", which is too short to count as an option.
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Advances i past the value, so the loop doesn't read it again as an argument of its own.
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

std::vector<int> ParseTickList(const std::string& spec, std::size_t count) {
  std::vector<int> indexes;
  if (spec == "all") {
    for (std::size_t k = 0; k < count; ++k) indexes.push_back(static_cast<int>(k));
    return indexes;
  }
  std::size_t start = 0;
  // Using <= lets an empty spec or a trailing comma yield an empty part, which is rejected below.
  // For "1,3" start goes 0, 2, 4 and the indexes are 0 and 2.
  while (start <= spec.size()) {
    const std::size_t comma = std::min(spec.find(',', start), spec.size());
    const std::string part = spec.substr(start, comma - start);
    // Six digits at most keep std::stoi within int.
    if (part.empty() || part.size() > 6 ||
        part.find_first_not_of("0123456789") != std::string::npos)
      throw std::invalid_argument(base::FormatText(kBadItemList, {spec}));
    const int number = std::stoi(part);
    if (number < 1 || static_cast<std::size_t>(number) > count)
      throw std::invalid_argument(base::FormatText(kNoSuchItem, {part}));
    indexes.push_back(number - 1);
    start = comma + 1;
  }
  return indexes;
}

std::int32_t ParseCategoryId(const std::string& text) {
  std::size_t used = 0;
  long long value = 0;
  try {
    value = std::stoll(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // Comparing used with the length rejects trailing text: "12x" parses as 12 but uses 2 of 3
  // characters.
  if (used != text.size() || text.empty() || value < INT32_MIN || value > INT32_MAX)
    throw std::invalid_argument("bad category id: " + text);
  return static_cast<std::int32_t>(value);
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

namespace {

void SelectCategory(ITreeView& tree, const std::string& id) {
  TTreeNode* node = FindNodeByData(tree, ParseCategoryId(id));
  if (node == nullptr) throw std::invalid_argument("no category node carries id " + id);
  tree.Select(node);
}

}  // namespace

// The steps share the tree's selection: the node picked for Category is the one the new category
// is added to, so the order matters. An unknown id throws and ends the run before the later steps.
void RunCategorySteps(ITreeView& tree, const TWindowScript& script,
                      const TCategoryStepCommands& commands) {
  auto report = [&](const std::string& step) {
    if (script.Report) script.Report(step + "\n" + DumpCategoryTree(tree));
  };
  if (!script.Category.empty()) {
    SelectCategory(tree, script.Category);
    report("selected category " + script.Category);
  }
  if (!script.AddCategory.empty()) {
    // The new node is recognised by its id: with 1 and 2 noted before and 1, 5, 2 found
    // afterwards, 5 is selected. If no new id appears, this loop leaves the selection alone.
    std::set<std::int32_t> before;
    for (TTreeNode* n = tree.FirstNode(); n != nullptr; n = tree.NextNode(n))
      before.insert(tree.Data(n));
    commands.AddThroughEditor();
    for (TTreeNode* n = tree.FirstNode(); n != nullptr; n = tree.NextNode(n))
      if (!before.count(tree.Data(n))) {
        tree.Select(n);
        break;
      }
    report("added category " + script.AddCategory);
  }
  if (!script.DeleteCategory.empty()) {
    SelectCategory(tree, script.DeleteCategory);
    commands.DeleteSelected();
    report("deleted category " + script.DeleteCategory);
  }
}

std::string DumpCategoryTree(const ITreeView& tree) {
  std::string out;
  for (TTreeNode* node = tree.FirstNode(); node != nullptr; node = tree.NextNode(node)) {
    // Depth is the number of ancestors, so a node with two gets four blanks.
    int depth = 0;
    for (TTreeNode* p = tree.Parent(node); p != nullptr; p = tree.Parent(p)) ++depth;
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + tree.Text(node) + "=" +
           std::to_string(tree.Data(node)) + "\n";
  }
  return out;
}

}  // namespace window
