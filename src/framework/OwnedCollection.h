// Owned collections of named items: a collection owns its items, knows its
// owner and reports changes. Not synchronized; used on the components' thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace framework {

class TOwnedCollection;

// A named item of an owned collection. Its class name decides the default name
// of an unnamed item.
class TNamedItem {
 public:
  virtual ~TNamedItem() = default;
  virtual const char* ClassName() const = 0;

  const std::string& Name() const { return name_; }
  void SetName(std::string name);

  TOwnedCollection* Collection() const { return collection_; }
  // Position in the owning collection, -1 when not owned.
  int32_t Index() const;

  // Copies another item's values; the base refuses every source with
  // EConvertError (kAssignError).
  virtual void Assign(const TNamedItem& source);

 protected:
  void Changed();

 private:
  friend class TOwnedCollection;
  std::string name_;
  TOwnedCollection* collection_ = nullptr;
};

// Owns its items, knows its owner (not owned) and reports changes through
// OnChange, once per outermost BeginUpdate/EndUpdate bracket.
class TOwnedCollection {
 public:
  explicit TOwnedCollection(void* owner) : owner_(owner) {}
  virtual ~TOwnedCollection() = default;
  TOwnedCollection(const TOwnedCollection&) = delete;
  TOwnedCollection& operator=(const TOwnedCollection&) = delete;

  void* Owner() const { return owner_; }
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // Raises EListError for i outside 0..Count()-1.
  TNamedItem& Item(int32_t i) const;
  int32_t IndexOfItem(const TNamedItem* item) const;

  void Clear();
  void Delete(int32_t i);
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  // Called with this collection after each change outside an update bracket.
  std::function<void(TOwnedCollection&)> OnChange;

  void Changed();

 protected:
  TNamedItem& AddItem(std::unique_ptr<TNamedItem> item);
  // Gives an unnamed item its default name; nothing by default.
  virtual void SetItemName(TNamedItem& item) { (void)item; }

 private:
  void* owner_;
  std::vector<std::unique_ptr<TNamedItem>> items_;
  int updateCount_ = 0;
  bool pendingChange_ = false;
};

}  // namespace framework
