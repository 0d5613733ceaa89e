// ITreeView over a QTreeWidget: the node's data lives in Qt::UserRole of column 0.
#pragma once

#include <QIcon>
#include <vector>

#include "window/CategoryTree.h"

// Adapts a QTreeWidget to the ITreeView interface, so that tree logic can be written without
// naming Qt types. A Node handed out here is the QTreeWidgetItem pointer itself under another
// type, converted by Item and NodeOf, so both sides see the same object.
class QTreeWidget;
class QTreeWidgetItem;

namespace window {

inline constexpr int kNodeDataRole = Qt::UserRole;

class QtTreeView : public ITreeView {
 public:
  // tree and images must outlive the view.
  QtTreeView(QTreeWidget& tree, const std::vector<QIcon>& images) : tree_(tree), images_(images) {}

  // Only relabels the pointer: null stays null, a Node must not be dereferenced as such, and it
  // dangles once its item is deleted.
  static QTreeWidgetItem* Item(Node* node) { return reinterpret_cast<QTreeWidgetItem*>(node); }
  static Node* NodeOf(QTreeWidgetItem* item) { return reinterpret_cast<Node*>(item); }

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

 private:
  QTreeWidget& tree_;
  const std::vector<QIcon>& images_;
};

}  // namespace window
