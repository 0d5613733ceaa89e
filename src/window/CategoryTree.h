// The category tree of the Flash list window, free of any widget toolkit: filling it from the
// category list with the fixed nodes, finding nodes, and the add and delete commands. It
// drives a tree interface that the Qt tree implements and tests replace with a plain tree.
// Used on the user-interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/CategorySource.h"
#include "window/WindowServices.h"

namespace window {

class TWindowUtil;

// A tree of nodes, each with a text, an image, a selected image and a 32-bit data value.
class ITreeView {
 public:
  struct Node;  // owned by the tree; stays valid until it is deleted
  virtual ~ITreeView() = default;
  // The first node in display order (counting collapsed nodes too), or null.
  virtual Node* FirstNode() const = 0;
  // The node after node in that order, or null.
  virtual Node* NextNode(Node* node) const = 0;
  virtual Node* Parent(Node* node) const = 0;
  virtual int ChildCount(Node* node) const = 0;
  virtual std::string Text(Node* node) const = 0;
  virtual std::int32_t Data(Node* node) const = 0;
  virtual void SetData(Node* node, std::int32_t data) = 0;
  // A new last child of parent, or a new last top-level node when parent is null.
  virtual Node* AddChild(Node* parent, const std::string& text, int image, int selectedImage,
                         std::int32_t data) = 0;
  // Deletes the children of node with their descendants.
  virtual void DeleteChildren(Node* node) = 0;
  // Expands node and all its descendants.
  virtual void ExpandAll(Node* node) = 0;
  virtual Node* Selected() const = 0;
  virtual void Select(Node* node) = 0;
  // Repainting is suspended between BeginUpdate and EndUpdate.
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
};

using TTreeNode = ITreeView::Node;

// The node at position index counting every node in display order from 0; null past the end.
TTreeNode* NodeAtOverallPosition(const ITreeView& tree, int index);
// The first node whose text, trimmed and ASCII-lowered, equals name trimmed and lowered.
TTreeNode* FindNodeByName(const ITreeView& tree, std::string_view name);
// The first node whose data equals value.
TTreeNode* FindNodeByData(const ITreeView& tree, std::int32_t value);
// Rebuilds the category nodes below the node at overall position 2 ("Downloaded"): reserved
// categories are skipped, a category goes below the node carrying its parent id (at the top
// level when none does) or, with parent 0 or less, below "Downloaded". Raises
// std::out_of_range for a parent id outside the 32-bit range. True.
bool FillCategoryTree(ITreeView& tree, const store::TCategoryList& list);

// Where the tree's commands tell the companion application that the categories changed.
class IRefreshPort {
 public:
  virtual ~IRefreshPort() = default;
  // Posts "ref1" to the companion's main window; nothing when there is none.
  virtual void PostRefresh() = 0;
};

// Opens the category editor on a category and returns once it has closed; afterwards
// WindowUtil's Category is its result.
class ICategoryEditorLauncher {
 public:
  virtual ~ICategoryEditorLauncher() = default;
  virtual void ShowEditor(store::TCategoryObject& category, const std::string& mode) = 0;
  virtual store::TCategoryObject* Result() const = 0;
};

class TCategoryTreeLogic {
 public:
  // None is owned; all must outlive this object.
  TCategoryTreeLogic(ITreeView& tree, store::ICategorySource& categories, IDesktop& desktop,
                     IRefreshPort& refresh, ICategoryEditorLauncher& editor)
      : tree_(tree),
        categories_(categories),
        desktop_(desktop),
        refresh_(refresh),
        editor_(editor) {}

  // Reopens the table, lists the categories, fills the tree and expands it from the root.
  void ReloadCategoryTree();
  // Any mouse button selects the node under the pointer (null: nothing).
  void tvwclassMouseDown(TTreeNode* nodeAtPoint);
  void AddaCategoryMenuClick();
  void DeleteCategoryMenuClick();

 private:
  void Refill();

  ITreeView& tree_;
  store::ICategorySource& categories_;
  IDesktop& desktop_;
  IRefreshPort& refresh_;
  ICategoryEditorLauncher& editor_;
};

}  // namespace window
