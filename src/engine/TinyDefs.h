// Table, field and index definitions of a database and of a loaded table: small
// owned collections of named items. Not synchronized; used on the components' thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/TinyDBFormat.h"
#include "framework/OwnedCollection.h"

namespace engine {

// Index option bits as stored in an index entry's options byte.
enum TTDIndexOption : uint8_t {
  tiPrimary = 1,
  tiUnique = 2,
  tiDescending = 4,
  tiCaseInsensitive = 8,
};
using TTDIndexOptions = uint8_t;

using framework::TNamedItem;
using framework::TOwnedCollection;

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
