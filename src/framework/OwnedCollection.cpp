// Owned collections of named items.
#include "framework/OwnedCollection.h"

#include "framework/Errors.h"

namespace framework {

void TNamedItem::SetName(std::string name) {
  // Setting the name an item already has reports nothing, so OnChange does not run.
  if (name == name_) return;
  name_ = std::move(name);
  Changed();
}

int32_t TNamedItem::Index() const {
  return collection_ ? collection_->IndexOfItem(this) : -1;
}

void TNamedItem::Assign(const TNamedItem& source) {
  AssignError(source.ClassName(), ClassName());
}

void TNamedItem::Changed() {
  if (collection_) collection_->Changed();
}

TNamedItem& TOwnedCollection::Item(int32_t i) const {
  if (i < 0 || static_cast<size_t>(i) >= items_.size()) ListIndexError(i);
  return *items_[static_cast<size_t>(i)];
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
  // Item(i) raises for an i out of range before erase, which checks nothing itself, is reached.
  items_.erase(items_.begin() + IndexOfItem(&Item(i)));
  Changed();
}

void TOwnedCollection::EndUpdate() {
  // An EndUpdate with no open bracket is ignored, so the count stays at 0 or above.
  if (updateCount_ > 0 && --updateCount_ == 0 && pendingChange_) {
    // Cleared before the handler runs, so that a bracket opened inside it starts without a pending
    // change.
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
  // Set before SetItemName, so an override there can already reach its siblings, and a SetName it
  // makes is reported through Changed.
  item->collection_ = this;
  items_.push_back(std::move(item));
  TNamedItem& added = *items_.back();
  SetItemName(added);
  Changed();
  return added;
}

}  // namespace framework
