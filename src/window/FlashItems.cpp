// The movie item list of the Flash list window.
#include "window/FlashItems.h"

#include <utility>

namespace window {

// Keeps each movie in its own allocation, so a reference from Add or Items stays valid while the
// list grows, until Clear.
TFlashItemObject& FlashItems::Add(std::string url) {
  items_.push_back(std::make_unique<TFlashItemObject>());
  items_.back()->Url = std::move(url);
  return *items_.back();
}

TFlashItemObject& FlashItems::Items(int index) {
  return const_cast<TFlashItemObject&>(std::as_const(*this).Items(index));
}

const TFlashItemObject& FlashItems::Items(int index) const {
  // The sign is tested first, since the cast would turn -1 into a huge index.
  if (index < 0 || static_cast<std::size_t>(index) >= items_.size())
    framework::ListIndexError(index);
  return *items_[static_cast<std::size_t>(index)];
}

}  // namespace window
