// A registry kept in memory, for tests; optionally failing every update from
// the Nth one on, to exercise callers' handling of a registry that cannot be
// written. Not thread-safe.
#pragma once

#include "platform/Registry.h"

namespace platform {

class MemoryRegistry : public Registry {
 public:
  void Read(const std::function<void(const RegistryTree&)>& reader) override;
  void Update(const std::function<void(RegistryTree&)>& writer) override;

  // Updates number n, n+1, ... (counting from 1) throw ERegistryException(Io);
  // 0 turns failures off.
  void FailUpdatesFrom(int n) { failFrom_ = n; }
  // Every Read and Update throws ERegistryException(BadFile) while set.
  void SetBroken(bool broken) { broken_ = broken; }
  int UpdateCount() const { return updates_; }

  RegistryTree& Tree() { return tree_; }

 private:
  RegistryTree tree_;
  int failFrom_ = 0;
  int updates_ = 0;
  bool broken_ = false;
};

}  // namespace platform
