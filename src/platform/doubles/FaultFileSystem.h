// A file system that fails the Nth read or write, for the failure loops of the storage tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/FileSystem.h"

namespace platform {

// Counts reads and writes (ReadAt, WriteAt, Truncate and Sync of every file it
// opened) and fails the one numbered FailAt (1-based): once, or that one and
// every later one when persistent. A failing write may first write half of its
// bytes (kShortWrite, like a full disk) or nothing (kError).
class FaultFileSystem : public ForwardingFileSystem {
 public:
  enum class Fault { kError, kShortWrite };
  explicit FaultFileSystem(FileSystem& target) : ForwardingFileSystem(target) {}

  void FailAt(uint64_t operation, Fault fault = Fault::kError, bool persistent = false);
  void Disarm() { failAt_ = 0; }
  uint64_t Operations() const { return operations_; }
  bool Failed() const { return failed_; }

  std::unique_ptr<File> Open(const std::string& path, FileAccess access, FileShare share,
                             FileDisposition disposition) override;

  // Called by the files before each counted operation: raises the fault when
  // its number has come; returns true when a write should be cut short.
  bool Count(bool isWrite);

 private:
  uint64_t operations_ = 0;
  uint64_t failAt_ = 0;
  Fault fault_ = Fault::kError;
  bool persistent_ = false;
  bool failed_ = false;
};

}  // namespace platform
