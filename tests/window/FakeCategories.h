// A plain tree and an in-memory category source, for the category tree and editor tests.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "store/CategorySource.h"
#include "window/CategoryTree.h"

namespace window::test {

// ITreeView over plain nodes; Dump() draws it as "text=data" lines, indented two blanks per
// level, with "+" before expanded nodes that have children.
class FakeTree : public ITreeView {
 public:
  // Parents own their children, and Parent is a plain pointer back, null at the top level. Items
  // live on the heap, so a Node pointer stays valid when a sibling list grows and its storage
  // moves.
  struct Item {
    std::string Text;
    int Image = 0;
    std::int32_t Data = 0;
    bool Expanded = false;
    Item* Parent = nullptr;
    std::vector<std::unique_ptr<Item>> Children;
  };

  Node* FirstNode() const override { return roots_.empty() ? nullptr : N(roots_[0].get()); }
  // Depth-first order: the first child if there is one, otherwise the next sibling of the node or
  // of its nearest ancestor that has one. After Fun, the last child of Downloaded, the loop climbs
  // to Downloaded and returns its sibling Deleted. Null comes after the last node.
  Node* NextNode(Node* node) const override {
    Item* item = I(node);
    if (!item->Children.empty()) return N(item->Children[0].get());
    for (; item != nullptr; item = item->Parent) {
      const auto& siblings = item->Parent ? item->Parent->Children : roots_;
      for (std::size_t i = 0; i + 1 < siblings.size(); ++i)
        if (siblings[i].get() == item) return N(siblings[i + 1].get());
    }
    return nullptr;
  }
  Node* Parent(Node* node) const override { return N(I(node)->Parent); }
  int ChildCount(Node* node) const override { return static_cast<int>(I(node)->Children.size()); }
  std::string Text(Node* node) const override { return I(node)->Text; }
  std::int32_t Data(Node* node) const override { return I(node)->Data; }
  void SetData(Node* node, std::int32_t data) override { I(node)->Data = data; }
  // A null parent adds a top-level node. The second image number is ignored.
  Node* AddChild(Node* parent, const std::string& text, int image, int,
                 std::int32_t data) override {
    auto item = std::make_unique<Item>();
    item->Text = text;
    item->Image = image;
    item->Data = data;
    item->Parent = I(parent);
    auto& list = parent ? I(parent)->Children : roots_;
    list.push_back(std::move(item));
    // item has been moved from by now, so the pointer is taken from the list.
    return N(list.back().get());
  }
  void DeleteChildren(Node* node) override {
    // Must run before the clear: a selection anywhere below the node would otherwise point at a
    // destroyed item. The node itself stays, and so does its selection.
    for (auto& child : I(node)->Children)
      if (Contains(child.get(), selected_)) selected_ = nullptr;
    I(node)->Children.clear();
  }
  void ExpandAll(Node* node) override {
    Item* item = I(node);
    // Leaves are marked as well, which is why Dump also checks for children before it writes "+".
    item->Expanded = true;
    for (auto& child : item->Children) ExpandAll(N(child.get()));
  }
  Node* Selected() const override { return N(selected_); }
  void Select(Node* node) override { selected_ = I(node); }
  // Counts nesting rather than setting a flag, so a missing or surplus EndUpdate leaves a value
  // other than 0.
  void BeginUpdate() override { ++updates; }
  void EndUpdate() override { --updates; }

  std::string Dump() const {
    std::string out;
    for (const auto& root : roots_) Dump(*root, 0, out);
    return out;
  }
  // An exact comparison, with no trimming or lowering, so a test's expectation does not lean on
  // the name rules it checks. The first match in depth-first order wins.
  Node* ByText(const std::string& text) const {
    for (Node* n = FirstNode(); n; n = NextNode(n))
      if (Text(n) == text) return n;
    return nullptr;
  }
  int updates = 0;

  // The window's design-time nodes.
  void AddFixedNodes() {
    Node* root = AddChild(nullptr, "Moviro", 0, 0, 0);
    AddChild(root, "Downloading", 1, 1, 1);
    Node* downloaded = AddChild(root, "Downloaded", 2, 2, 2);
    // The samples share data 0 with the root. "Games" differs from the default row "Game", which
    // lets a test tell a leftover sample from a filled node.
    for (const char* sample : {"Mtv", "Games", "Fun"}) AddChild(downloaded, sample, 4, 4, 0);
    AddChild(root, "Deleted", 3, 3, 3);
  }

 private:
  // Node is just an opaque handle for an Item; the two casts undo each other and keep null as
  // null. A pointer that did not come from a FakeTree must not be passed in.
  static Item* I(Node* node) { return reinterpret_cast<Item*>(node); }
  static Node* N(Item* item) { return reinterpret_cast<Node*>(item); }
  // A node counts as containing itself. For a null item the answer is false, so DeleteChildren
  // needs no check for an empty selection.
  static bool Contains(const Item* tree, const Item* item) {
    if (tree == item) return true;
    for (const auto& c : tree->Children)
      if (Contains(c.get(), item)) return true;
    return false;
  }
  static void Dump(const Item& item, int depth, std::string& out) {
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ');
    if (item.Expanded && !item.Children.empty()) out += "+";
    out += item.Text + "=" + std::to_string(item.Data) + "\n";
    for (const auto& c : item.Children) Dump(*c, depth + 1, out);
  }
  std::vector<std::unique_ptr<Item>> roots_;
  Item* selected_ = nullptr;
};

// Categories in memory with the delegate's rules (reserved ones kept, paths ended with '/').
class FakeCategories : public store::ICategorySource {
 public:
  // Stores the row as given, with no slash added and no name or parent checked, so tests can set
  // up rows that AddCategory would alter.
  void Add(std::int64_t id, std::int64_t parent, const std::string& name,
           const std::string& path = "") {
    store::TCategoryObject c;
    c.Id = id;
    c.ParentId = parent;
    c.Name = name;
    c.Path = path;
    rows.push_back(c);
  }
  // Uses ids 1 to 6, so the next new category gets 7.
  void AddDefaults() {
    Add(1, 0, "Downloading");
    Add(2, 0, "Downloaded", "/flashes/");
    Add(3, 0, "Deleted");
    Add(4, 0, "Mtv", "/flashes/Mtv/");
    Add(5, 0, "Game", "/flashes/Game/");
    Add(6, 0, "Fun", "/flashes/Fun/");
  }

  void ReopenCategoryTable() override { ++reopened; }
  const store::TCategoryList& ListCategories() override {
    // Rebuilds the list from copies. The returned reference stays the same object, but pointers to
    // its former entries die with each call.
    list_.clear();
    for (const auto& r : rows) list_.push_back(std::make_unique<store::TCategoryObject>(r));
    current_ = &list_;
    return list_;
  }
  std::unique_ptr<store::TCategoryObject> NewCategory(std::int32_t parentId) override {
    auto c = std::make_unique<store::TCategoryObject>();
    // Highest id plus one, so an empty table starts at 1. The object is not stored until
    // AddCategory, and asking twice without storing gives the same id.
    std::int64_t max = 0;
    for (const auto& r : rows) max = std::max(max, r.Id);
    c->Id = max + 1;
    c->ParentId = parentId;
    newParents.push_back(parentId);
    return c;
  }
  std::unique_ptr<store::TCategoryObject> FindCategory(std::int32_t id) override {
    for (const auto& r : rows)
      if (r.Id == id) return std::make_unique<store::TCategoryObject>(r);
    // Null means no such id; a found row is handed out as a copy, so changing it does not touch
    // rows.
    return nullptr;
  }
  bool AddCategory(store::TCategoryObject& category) override {
    // Changes the caller's object too, since it comes by reference. An empty path becomes "/".
    if (category.Path.empty() || category.Path.back() != '/') category.Path += '/';
    rows.push_back(category);
    // Refreshes the list that CurrentCategoryList points to, so a rebuild sees the new row without
    // reopening the table.
    ListCategories();
    return true;
  }
  bool DeleteCategory(std::int32_t id) override {
    // Recorded before the reserved check, so a refused deletion leaves a trace too. The result is
    // true whether or not a row went.
    deleted.push_back(id);
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [id](const store::TCategoryObject& r) {
                                return r.Id == id && !store::IsReservedCategoryName(r.Name);
                              }),
               rows.end());
    ListCategories();
    return true;
  }
  const store::TCategoryList* CurrentCategoryList() const override { return current_; }

  std::vector<store::TCategoryObject> rows;
  std::vector<std::int32_t> newParents;
  std::vector<std::int32_t> deleted;
  int reopened = 0;

 private:
  store::TCategoryList list_;
  // Null until the first listing.
  const store::TCategoryList* current_ = nullptr;
};

class FakeRefresh : public IRefreshPort {
 public:
  void PostRefresh() override { ++posted; }
  int posted = 0;
};

// An editor that answers with a chosen name and path, or with no result.
class FakeEditor : public ICategoryEditorLauncher {
 public:
  void ShowEditor(store::TCategoryObject& category, const std::string& mode) override {
    shown.push_back(mode + " parent " + std::to_string(category.ParentId) + " id " +
                    std::to_string(category.Id));
    // Cleared at each call so that an earlier result cannot pass for the answer to this one.
    result_ = nullptr;
    if (accept) {
      category.Name = name;
      category.Path = path;
      // Points at the caller's object, not a copy, so Result() is usable only while the caller
      // keeps that object alive.
      result_ = &category;
    }
  }
  store::TCategoryObject* Result() const override { return result_; }

  bool accept = false;
  std::string name;
  std::string path;
  std::vector<std::string> shown;

 private:
  store::TCategoryObject* result_ = nullptr;
};

}  // namespace window::test
