// The category tree's fill rules and commands.
#include "window/CategoryTree.h"

#include <limits>
#include <stdexcept>

#include "base/Text.h"
#include "window/CategoryManageLogic.h"
#include "window/Messages.h"
#include "window/TreeImages.h"

namespace window {

namespace {

// Mirrors the stored category list in the tree and runs the add and delete commands on the
// selected node. A node's 32-bit data value links the two sides: it holds the category id, by
// which children find their parent and commands name their category. After a change the order is
// store, Refill, PostRefresh, so the companion is told only when the new state is in place.
// Refilling deletes nodes, so node pointers taken before it must not be used afterwards.
std::int32_t Narrow(std::int64_t value, const char* what) {
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max())
    throw std::out_of_range(std::string(what) + " " + std::to_string(value) +
                            " is outside the 32-bit range");
  return static_cast<std::int32_t>(value);
}

}  // namespace

TTreeNode* NodeAtOverallPosition(const ITreeView& tree, int index) {
  if (index < 0) return nullptr;
  TTreeNode* node = tree.FirstNode();
  // Index 0 returns the first node without a step; index 2 takes two steps and gives the third
  // node.
  for (int i = 0; node != nullptr && i < index; ++i) node = tree.NextNode(node);
  return node;
}

TTreeNode* FindNodeByName(const ITreeView& tree, std::string_view name) {
  const std::string wanted = base::AsciiLowerCase(base::Trimmed(name));
  for (TTreeNode* node = tree.FirstNode(); node != nullptr; node = tree.NextNode(node))
    if (base::AsciiLowerCase(base::Trimmed(tree.Text(node))) == wanted) return node;
  return nullptr;
}

TTreeNode* FindNodeByData(const ITreeView& tree, std::int32_t value) {
  for (TTreeNode* node = tree.FirstNode(); node != nullptr; node = tree.NextNode(node))
    if (tree.Data(node) == value) return node;
  return nullptr;
}

bool FillCategoryTree(ITreeView& tree, const store::TCategoryList& list) {
  // These values must be set before the fill, because a category whose parent id is 1, 2 or 3
  // finds its fixed node through them.
  const std::pair<const char*, std::int32_t> fixed[] = {
      {"downloading", 1}, {"downloaded", 2}, {"deleted", 3}};
  for (const auto& [name, data] : fixed)
    if (TTreeNode* node = FindNodeByName(tree, name)) tree.SetData(node, data);

  // Ends the update on every way out, including the exception Narrow raises for a parent id;
  // otherwise repainting would stay suspended.
  struct UpdateGuard {
    ITreeView& tree;
    explicit UpdateGuard(ITreeView& t) : tree(t) { tree.BeginUpdate(); }
    ~UpdateGuard() { tree.EndUpdate(); }
  } guard(tree);

  TTreeNode* downloaded = NodeAtOverallPosition(tree, 2);
  if (downloaded) tree.DeleteChildren(downloaded);
  // Parents must come before their children in the list: the lookup sees only nodes already added,
  // and a null result puts the category at the top level.
  for (const auto& category : list) {
    if (store::IsReservedCategoryName(category->Name)) continue;
    TTreeNode* parent = downloaded;
    if (category->ParentId > 0)
      parent = FindNodeByData(tree, Narrow(category->ParentId, "parent id"));
    // The low 32 bits of the id, as the table's integer access gives it.
    const auto data = static_cast<std::int32_t>(static_cast<std::uint32_t>(category->Id));
    tree.AddChild(parent, category->Name, kImageCategory, kImageCategory, data);
  }
  if (downloaded) tree.ExpandAll(downloaded);
  return true;
}

void TCategoryTreeLogic::ReloadCategoryTree() {
  // Reopened first, so that the list is read from the fresh table.
  categories_.ReopenCategoryTable();
  FillCategoryTree(tree_, categories_.ListCategories());
  if (TTreeNode* root = tree_.FirstNode()) tree_.ExpandAll(root);
}

void TCategoryTreeLogic::tvwclassMouseDown(TTreeNode* nodeAtPoint) {
  if (nodeAtPoint != nullptr && nodeAtPoint != tree_.Selected()) tree_.Select(nodeAtPoint);
}

// Works from the current list without reopening the table. With no list, an empty one still clears
// the old nodes below the third node.
void TCategoryTreeLogic::Refill() {
  static const store::TCategoryList empty;
  const store::TCategoryList* list = categories_.CurrentCategoryList();
  FillCategoryTree(tree_, list ? *list : empty);
}

void TCategoryTreeLogic::AddaCategoryMenuClick() {
  TTreeNode* node = tree_.Selected();
  if (node == nullptr) return;
  // Deliberately case-sensitive, unlike the reserved-name rule.
  const std::string text(base::Trimmed(tree_.Text(node)));
  if (text == store::kDownloadingName || text == store::kDeletedName) return;
  // The selected node's data becomes the argument for the new category. The object is held here
  // until the end of the command, so it outlives the editor's use of it and the handling of the
  // result.
  std::unique_ptr<store::TCategoryObject> category = categories_.NewCategory(tree_.Data(node));
  editor_.ShowEditor(*category, kAddMode);
  // A null result means there is nothing to add, so the tree and the companion are left alone.
  if (store::TCategoryObject* result = editor_.Result()) {
    categories_.AddCategory(*result);
    Refill();
    refresh_.PostRefresh();
  }
}

void TCategoryTreeLogic::DeleteCategoryMenuClick() {
  TTreeNode* node = tree_.Selected();
  if (node == nullptr) return;
  // Only a node without children gets as far as the question, so a branch has to be emptied from
  // its leaves upwards.
  if (tree_.ChildCount(node) > 0) {
    desktop_.ShowMessage(std::string(kDeleteChildrenFirstText));
    return;
  }
  if (!desktop_.Confirm(base::FormatText(kConfirmDeleteFormat, {tree_.Text(node)}),
                        std::string(kConfirmCaption)))
    return;
  categories_.DeleteCategory(tree_.Data(node));
  Refill();
  refresh_.PostRefresh();
}

}  // namespace window
