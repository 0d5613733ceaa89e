// The in-memory registry double.
#include "platform/doubles/MemoryRegistry.h"

namespace platform {

// Lends callers the tree to read, and applies updates to a copy that replaces it only on success.
void MemoryRegistry::Read(const std::function<void(const RegistryTree&)>& reader) {
  if (broken_) throw ERegistryException(RegistryErrorKind::BadFile, "memory:1: broken registry");
  reader(tree_);
}

void MemoryRegistry::Update(const std::function<void(RegistryTree&)>& writer) {
  if (broken_) throw ERegistryException(RegistryErrorKind::BadFile, "memory:1: broken registry");
  ++updates_;
  // Failed attempts count too: with failFrom_ 2, the first update passes and later ones throw.
  if (failFrom_ > 0 && updates_ >= failFrom_) {
    throw ERegistryException(RegistryErrorKind::Io, "Cannot write registry: injected failure");
  }
  // If writer throws, tree_ stays unchanged.
  RegistryTree copy = tree_;
  writer(copy);
  tree_ = std::move(copy);
}

}  // namespace platform
