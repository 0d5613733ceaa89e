// The category tree's node interface over a comctl32 tree view: a node is an HTREEITEM whose
// lParam carries the node's data. User-interface thread only.
#pragma once

#include "window/CategoryTree.h"
#include "window/win32/Win32Ui.h"

namespace window::win32 {

class Win32TreeView : public ITreeView {
 public:
  // tree must outlive this object.
  explicit Win32TreeView(HWND tree) : tree_(tree) {}

  Node* FirstNode() const override;
  Node* NextNode(Node* node) const override;
  Node* Parent(Node* node) const override;
  int ChildCount(Node* node) const override;
  std::string Text(Node* node) const override;
  std::int32_t Data(Node* node) const override;
  void SetData(Node* node, std::int32_t data) override;
  Node* AddChild(Node* parent, const std::string& text, int image, int selectedImage,
                 std::int32_t data) override;
  void DeleteChildren(Node* node) override;
  void ExpandAll(Node* node) override;
  Node* Selected() const override;
  void Select(Node* node) override;
  void BeginUpdate() override;
  void EndUpdate() override;

  // Whether the node is shown expanded.
  bool Expanded(Node* node) const;
  // The node under a point of the tree's client area, or null.
  Node* NodeAt(POINT client) const;

  static HTREEITEM Item(Node* node) { return reinterpret_cast<HTREEITEM>(node); }
  static Node* NodeOf(HTREEITEM item) { return reinterpret_cast<Node*>(item); }

 private:
  HTREEITEM Next(HTREEITEM item, UINT relation) const;
  HWND tree_;
  int updates_ = 0;
};

}  // namespace window::win32
