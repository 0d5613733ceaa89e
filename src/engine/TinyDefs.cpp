// Owned collections of table, field and index definitions.
#include "engine/TinyDefs.h"

#include "engine/DatabaseError.h"

#include "platform/Collation.h"

namespace engine {

void TNamedItem::SetName(std::string name) {
  if (name == name_) return;
  name_ = std::move(name);
  Changed();
}

int32_t TNamedItem::Index() const {
  return collection_ ? collection_->IndexOfItem(this) : -1;
}

void TNamedItem::Assign(const TNamedItem& source) {
  DatabaseError(std::string("Cannot assign a ") + source.ClassName() + " to a " + ClassName());
}

void TNamedItem::Changed() {
  if (collection_) collection_->Changed();
}

int32_t TOwnedCollection::IndexOfItem(const TNamedItem* item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == item) return static_cast<int32_t>(i);
  return -1;
}

void TOwnedCollection::Clear() {
  if (items_.empty()) return;
  items_.clear();
  Changed();
}

void TOwnedCollection::Delete(int32_t i) {
  items_.erase(items_.begin() + IndexOfItem(&Item(i)));
  Changed();
}

void TOwnedCollection::EndUpdate() {
  if (updateCount_ > 0 && --updateCount_ == 0 && pendingChange_) {
    pendingChange_ = false;
    if (OnChange) OnChange(*this);
  }
}

void TOwnedCollection::Changed() {
  if (updateCount_ > 0) {
    pendingChange_ = true;
    return;
  }
  if (OnChange) OnChange(*this);
}

TNamedItem& TOwnedCollection::AddItem(std::unique_ptr<TNamedItem> item) {
  item->collection_ = this;
  items_.push_back(std::move(item));
  TNamedItem& added = *items_.back();
  SetItemName(added);
  Changed();
  return added;
}

int32_t TTinyDefCollection::IndexOf(const std::string& name) const {
  const auto& collation = platform::UserCollation();
  for (int32_t i = 0; i < Count(); ++i)
    if (collation.Compare(Item(i).Name(), name, true) == 0) return i;
  return -1;
}

void TTinyDefCollection::SetItemName(TNamedItem& item) {
  if (!item.Name().empty()) return;
  // "TTinyFieldDef" -> "TinyF", then the 1-based position.
  std::string className = item.ClassName();
  item.SetName(className.substr(1, 5) + std::to_string(item.Index() + 1));
}

TTinyTableDef& TTinyTableDefs::Add() {
  return static_cast<TTinyTableDef&>(AddItem(std::make_unique<TTinyTableDef>()));
}

void TTinyFieldDef::Assign(const TNamedItem& source) {
  const auto* other = dynamic_cast<const TTinyFieldDef*>(&source);
  if (!other) return TNamedItem::Assign(source);
  if (Collection()) Collection()->BeginUpdate();
  SetName(other->Name());
  FieldType = other->FieldType;
  FieldSize = other->FieldSize;
  DataProcessMode = other->DataProcessMode;
  Changed();
  if (Collection()) Collection()->EndUpdate();
}

TTinyFieldDef& TTinyFieldDefs::Add() {
  return static_cast<TTinyFieldDef&>(AddItem(std::make_unique<TTinyFieldDef>()));
}

void TTinyIndexDef::Assign(const TNamedItem& source) {
  const auto* other = dynamic_cast<const TTinyIndexDef*>(&source);
  if (!other) return TNamedItem::Assign(source);
  if (Collection()) Collection()->BeginUpdate();
  SetName(other->Name());
  Options = other->Options;
  FieldIdxes = other->FieldIdxes;
  Changed();
  if (Collection()) Collection()->EndUpdate();
}

TTinyIndexDef& TTinyIndexDefs::Add() {
  return static_cast<TTinyIndexDef&>(AddItem(std::make_unique<TTinyIndexDef>()));
}

}  // namespace engine
