// Table, field and index definitions of a database and of a loaded table: small
// owned collections of named items. Not synchronized; used on the components' thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/TinyDBFormat.h"

namespace engine {

// Index option bits as stored in an index entry's options byte.
enum TTDIndexOption : uint8_t {
  tiPrimary = 1,
  tiUnique = 2,
  tiDescending = 4,
  tiCaseInsensitive = 8,
};
using TTDIndexOptions = uint8_t;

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

  // Copies another item's values; refuses items of a class it cannot copy from.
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
  TNamedItem& Item(int32_t i) const { return *items_.at(static_cast<size_t>(i)); }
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

// Collection that names unnamed items after their class ("TinyF1", "TinyI3") and
// finds items by name.
class TTinyDefCollection : public TOwnedCollection {
 public:
  using TOwnedCollection::TOwnedCollection;
  // Position of the first item whose name equals name ignoring case, else -1.
  int32_t IndexOf(const std::string& name) const;

 protected:
  void SetItemName(TNamedItem& item) override;
};

class TTinyTableDef : public TNamedItem {
 public:
  const char* ClassName() const override { return "TTinyTableDef"; }
  int32_t TableIdx = 0;
};

class TTinyTableDefs : public TOwnedCollection {
 public:
  using TOwnedCollection::TOwnedCollection;
  TTinyTableDef& Items(int32_t i) const { return static_cast<TTinyTableDef&>(Item(i)); }
  TTinyTableDef& Add();
};

class TTinyFieldDef : public TNamedItem {
 public:
  const char* ClassName() const override { return "TTinyFieldDef"; }
  void Assign(const TNamedItem& source) override;

  int32_t FieldType = 0;
  int32_t FieldSize = 0;
  uint8_t DataProcessMode = 0;
};

class TTinyFieldDefs : public TTinyDefCollection {
 public:
  using TTinyDefCollection::TTinyDefCollection;
  TTinyFieldDef& Items(int32_t i) const { return static_cast<TTinyFieldDef&>(Item(i)); }
  TTinyFieldDef& Add();
};

class TTinyIndexDef : public TNamedItem {
 public:
  const char* ClassName() const override { return "TTinyIndexDef"; }
  void Assign(const TNamedItem& source) override;

  TTDIndexOptions Options = 0;
  TIntegerAry FieldIdxes;
};

class TTinyIndexDefs : public TTinyDefCollection {
 public:
  using TTinyDefCollection::TTinyDefCollection;
  TTinyIndexDef& Items(int32_t i) const { return static_cast<TTinyIndexDef&>(Item(i)); }
  TTinyIndexDef& Add();
};

}  // namespace engine
