// The component base: ownership, names and notifications.
#include "framework/Component.h"

#include <algorithm>

#include "base/Text.h"
#include "framework/Errors.h"

namespace framework {

namespace {

using base::EqualsIgnoringAsciiCase;

void Erase(std::vector<TComponent*>& list, const TComponent* item) {
  std::erase(list, item);
}

}  // namespace

// The name is still empty here, so the duplicate check in InsertComponent cannot reject a new
// component. The owner hears opInsert before any derived constructor body has run.
TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(*this);
}

TComponent::~TComponent() {
  // Derived destructors have already finished, so whoever is notified from here on may compare the
  // address but must not use derived members.
  state_ |= csDestroying;
  // Partners first: each forgets this component and hears it go.
  while (!freeNotifies_.empty()) {
    TComponent* partner = freeNotifies_.back();
    // Both ends of the link go before the call, so the loop shrinks on each pass and the partner
    // holds no entry for this component while it reacts.
    freeNotifies_.pop_back();
    Erase(partner->freeNotifies_, this);
    partner->Notification(*this, TOperation::opRemove);
  }
  while (!components_.empty()) {
    TComponent* child = components_.back();
    // Detaching first leaves the child's owner_ null, so its destructor skips RemoveComponent and
    // does not touch this list again.
    Remove(*child);
    delete child;
  }
  if (owner_) owner_->RemoveComponent(*this);
}

void TComponent::SetName(std::string name) {
  if (name == name_) return;
  if (!name.empty() && owner_) {
    TComponent* other = owner_->FindComponent(name);
    // Names match without regard to ASCII case, so changing "edit" to "Edit" finds this very
    // component, which must not count as a duplicate.
    if (other && other != this) {
      std::string text(kDuplicateName);
      text.replace(text.find("%s"), 2, name);
      throw EComponentError(text);
    }
  }
  name_ = std::move(name);
}

TComponent& TComponent::Components(int i) const {
  if (i < 0 || static_cast<size_t>(i) >= components_.size()) ListIndexError(i);
  return *components_[static_cast<size_t>(i)];
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  // Several children may be unnamed, so an empty name matches none of them.
  if (name.empty()) return nullptr;
  for (TComponent* c : components_)
    if (EqualsIgnoringAsciiCase(c->name_, name)) return c;
  return nullptr;
}

int TComponent::ComponentIndex() const {
  if (!owner_) return -1;
  const auto& list = owner_->components_;
  const auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TComponent::InsertComponent(TComponent& component) {
  if (component.owner_ == this) return;
  // Checked before the old owner lets go, so a name clash throws with ownership unchanged.
  if (!component.name_.empty() && FindComponent(component.name_)) {
    std::string text(kDuplicateName);
    text.replace(text.find("%s"), 2, component.name_);
    throw EComponentError(text);
  }
  if (component.owner_) component.owner_->RemoveComponent(component);
  Insert(component);
  // Sent after Insert, so the new component is in the list and hears its own arrival;
  // RemoveComponent likewise notifies before detaching.
  Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent& component) {
  if (component.owner_ != this) return;
  Notification(component, TOperation::opRemove);
  Remove(component);
}

void TComponent::FreeNotification(TComponent& component) {
  if (&component == this) return;
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), &component) == freeNotifies_.end())
    freeNotifies_.push_back(&component);
  // The link is kept on both sides, so whichever component dies first can find the other and
  // unlink itself.
  auto& theirs = component.freeNotifies_;
  if (std::find(theirs.begin(), theirs.end(), this) == theirs.end()) theirs.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent& component) {
  Erase(freeNotifies_, &component);
  Erase(component.freeNotifies_, this);
}

void TComponent::Loading() {
  state_ |= csLoading;
}

void TComponent::Loaded() {
  state_ &= static_cast<TComponentState>(~csLoading);
}

void TComponent::Notification(TComponent& component, TOperation operation) {
  if (operation == TOperation::opRemove) RemoveFreeNotification(component);
  // Pass it on, last first; a component may remove itself while hearing it.
  for (size_t i = components_.size(); i-- > 0;) {
    // Handlers may shrink the list by several entries: if five become two while i is 4, indexes 3
    // and 2 are skipped and the walk resumes at 1.
    if (i >= components_.size()) continue;
    components_[i]->Notification(component, operation);
  }
}

void TComponent::Insert(TComponent& component) {
  components_.push_back(&component);
  component.owner_ = this;
}

void TComponent::Remove(TComponent& component) {
  // Only unlinks: nothing is notified or deleted, which is left to the caller.
  Erase(components_, &component);
  component.owner_ = nullptr;
}

}  // namespace framework
