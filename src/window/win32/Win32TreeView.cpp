// Tree nodes over the tree view's messages.
#include "window/win32/Win32TreeView.h"

namespace window::win32 {

// Sends TVM_GETNEXTITEM, through which the class does all its walking. The result is null when
// there is no such relative; for TVGN_ROOT and TVGN_CARET the control ignores item, so callers
// pass null.
HTREEITEM Win32TreeView::Next(HTREEITEM item, UINT relation) const {
  return reinterpret_cast<HTREEITEM>(
      SendMessageW(tree_, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

TTreeNode* Win32TreeView::FirstNode() const {
  return NodeOf(Next(nullptr, TVGN_ROOT));
}

// Walks the whole tree in display order, collapsed branches included: first child, else next
// sibling, else the next sibling of the nearest ancestor that has one. With roots A and C and a
// child B under A, the order is A, B, C: B has neither child nor sibling, so the loop climbs to A
// and finds C. After the last node it gives null.
TTreeNode* Win32TreeView::NextNode(Node* node) const {
  HTREEITEM item = Item(node);
  if (HTREEITEM child = Next(item, TVGN_CHILD)) return NodeOf(child);
  for (; item != nullptr; item = Next(item, TVGN_PARENT))
    if (HTREEITEM sibling = Next(item, TVGN_NEXT)) return NodeOf(sibling);
  return nullptr;
}

TTreeNode* Win32TreeView::Parent(Node* node) const {
  return NodeOf(Next(Item(node), TVGN_PARENT));
}

// Counts direct children only, by stepping through the siblings, so the cost grows with their
// number.
int Win32TreeView::ChildCount(Node* node) const {
  int count = 0;
  for (HTREEITEM c = Next(Item(node), TVGN_CHILD); c != nullptr; c = Next(c, TVGN_NEXT)) ++count;
  return count;
}

std::string Win32TreeView::Text(Node* node) const {
  wchar_t buffer[1024] = {};
  TVITEMW item{};
  item.mask = TVIF_TEXT | TVIF_HANDLE;
  item.hItem = Item(node);
  item.pszText = buffer;
  // The size includes the terminator, so at most 1023 characters come back and longer text is cut.
  item.cchTextMax = static_cast<int>(std::size(buffer));
  SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return Narrow(buffer);
}

std::int32_t Win32TreeView::Data(Node* node) const {
  TVITEMW item{};
  item.mask = TVIF_PARAM | TVIF_HANDLE;
  item.hItem = Item(node);
  SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return static_cast<std::int32_t>(item.lParam);
}

void Win32TreeView::SetData(Node* node, std::int32_t data) {
  TVITEMW item{};
  item.mask = TVIF_PARAM | TVIF_HANDLE;
  item.hItem = Item(node);
  // The sign is kept on widening to LPARAM, so Data's narrowing gives the same number back,
  // negative ones too.
  item.lParam = data;
  SendMessageW(tree_, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

TTreeNode* Win32TreeView::AddChild(Node* parent, const std::string& text, int image,
                                   int selectedImage, std::int32_t data) {
  // The message takes a non-const pointer, hence the local copy; it has to live until SendMessageW
  // returns.
  std::wstring wide = Widen(text);
  TVINSERTSTRUCTW insert{};
  // A null parent makes a root node.
  insert.hParent = parent ? Item(parent) : TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  insert.item.pszText = wide.data();
  insert.item.iImage = image;
  insert.item.iSelectedImage = selectedImage;
  insert.item.lParam = data;
  return NodeOf(reinterpret_cast<HTREEITEM>(
      SendMessageW(tree_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert))));
}

void Win32TreeView::DeleteChildren(Node* node) {
  // The first child is asked for anew each time, because the deleted item's handle is no longer
  // valid for finding its sibling. Deleting a child takes its own subtree with it.
  while (HTREEITEM child = Next(Item(node), TVGN_CHILD))
    SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(child));
}

void Win32TreeView::ExpandAll(Node* node) {
  HTREEITEM item = Item(node);
  SendMessageW(tree_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
  for (HTREEITEM c = Next(item, TVGN_CHILD); c != nullptr; c = Next(c, TVGN_NEXT))
    ExpandAll(NodeOf(c));
}

TTreeNode* Win32TreeView::Selected() const {
  return NodeOf(Next(nullptr, TVGN_CARET));
}

// A null node clears the selection.
void Win32TreeView::Select(Node* node) {
  SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(Item(node)));
}

void Win32TreeView::BeginUpdate() {
  // Calls nest: only the outermost BeginUpdate stops drawing and only its matching EndUpdate
  // resumes it, so the two must be paired.
  if (updates_++ == 0) SendMessageW(tree_, WM_SETREDRAW, FALSE, 0);
}

void Win32TreeView::EndUpdate() {
  if (--updates_ == 0) {
    SendMessageW(tree_, WM_SETREDRAW, TRUE, 0);
    // Turning redraw on does not repaint what changed meanwhile, so the whole tree is invalidated.
    InvalidateRect(tree_, nullptr, TRUE);
  }
}

bool Win32TreeView::Expanded(Node* node) const {
  const auto state = static_cast<UINT>(
      SendMessageW(tree_, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(Item(node)), TVIS_EXPANDED));
  return (state & TVIS_EXPANDED) != 0;
}

TTreeNode* Win32TreeView::NodeAt(POINT client) const {
  TVHITTESTINFO hit{};
  hit.pt = client;
  SendMessageW(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  // TVHT_ONITEM covers the icon, the label and the state image; a point on the indent, the expand
  // button or the space right of the label gives null.
  return (hit.flags & TVHT_ONITEM) ? NodeOf(hit.hItem) : nullptr;
}

}  // namespace window::win32
