// The tree interface over Qt's tree widget.
#include "window/QtTreeView.h"

#include <QTreeWidget>

namespace window {

// Presents the widget's items as node handles, so that tree code can work without Qt. FirstNode
// and NextNode together walk the whole tree from top to bottom, parents before children, collapsed
// branches included. A handle stays usable only while its item exists.
ITreeView::Node* QtTreeView::FirstNode() const {
  return tree_.topLevelItemCount() > 0 ? NodeOf(tree_.topLevelItem(0)) : nullptr;
}

ITreeView::Node* QtTreeView::NextNode(Node* node) const {
  QTreeWidgetItem* item = Item(node);
  if (item->childCount() > 0) return NodeOf(item->child(0));
  // Up until a level has a next sibling.
  for (; item != nullptr; item = item->parent()) {
    // A null parent marks a top-level item, whose siblings are counted on the widget itself. With
    // two roots, the last child of the first has no next sibling, so the loop climbs to that root,
    // finds 0 + 1 < 2 and returns the second.
    QTreeWidgetItem* parent = item->parent();
    const int count = parent ? parent->childCount() : tree_.topLevelItemCount();
    const int index = parent ? parent->indexOfChild(item) : tree_.indexOfTopLevelItem(item);
    if (index + 1 < count)
      return NodeOf(parent ? parent->child(index + 1) : tree_.topLevelItem(index + 1));
  }
  return nullptr;
}

ITreeView::Node* QtTreeView::Parent(Node* node) const {
  return NodeOf(Item(node)->parent());
}

int QtTreeView::ChildCount(Node* node) const {
  return Item(node)->childCount();
}

std::string QtTreeView::Text(Node* node) const {
  return Item(node)->text(0).toStdString();
}

std::int32_t QtTreeView::Data(Node* node) const {
  return Item(node)->data(0, kNodeDataRole).toInt();
}

void QtTreeView::SetData(Node* node, std::int32_t data) {
  Item(node)->setData(0, kNodeDataRole, data);
}

ITreeView::Node* QtTreeView::AddChild(Node* parent, const std::string& text, int image,
                                      int selectedImage, std::int32_t data) {
  auto* item = parent ? new QTreeWidgetItem(Item(parent)) : new QTreeWidgetItem(&tree_);
  item->setText(0, QString::fromStdString(text));
  // One icon shows both states; the selected image of every node equals its image here.
  (void)selectedImage;
  // An index outside the image list, such as -1, leaves the node without an icon.
  if (image >= 0 && static_cast<std::size_t>(image) < images_.size())
    item->setIcon(0, images_[static_cast<std::size_t>(image)]);
  item->setData(0, kNodeDataRole, data);
  return NodeOf(item);
}

void QtTreeView::DeleteChildren(Node* node) {
  // Deleting a detached child frees its whole subtree, so handles to anything below node become
  // invalid.
  qDeleteAll(Item(node)->takeChildren());
}

void QtTreeView::ExpandAll(Node* node) {
  QTreeWidgetItem* item = Item(node);
  item->setExpanded(true);
  for (int c = 0; c < item->childCount(); ++c) ExpandAll(NodeOf(item->child(c)));
}

ITreeView::Node* QtTreeView::Selected() const {
  const auto selected = tree_.selectedItems();
  return selected.isEmpty() ? nullptr : NodeOf(selected.first());
}

void QtTreeView::Select(Node* node) {
  tree_.setCurrentItem(Item(node));
}

void QtTreeView::BeginUpdate() {
  // This is a switch, not a counter: after nested calls the first EndUpdate already resumes
  // painting.
  tree_.setUpdatesEnabled(false);
}

void QtTreeView::EndUpdate() {
  tree_.setUpdatesEnabled(true);
}

}  // namespace window
