// The fault-injecting file system.
#include "platform/doubles/FaultFileSystem.h"

#include <algorithm>
#include <cerrno>

namespace platform {

namespace {

// Puts a counter in front of the files that a target file system opens. A wrapped file reports
// each read, write, truncation and sync to the file system that opened it, and forwards the call
// only if no exception comes back. All files opened through one file system share its number
// sequence, so it must outlive them.
class FaultFile : public File {
 public:
  FaultFile(std::unique_ptr<File> target, FaultFileSystem& fs)
      : target_(std::move(target)), fs_(fs) {}

  const std::string& Path() const override { return target_->Path(); }
  size_t ReadAt(uint64_t offset, void* buffer, size_t count) override {
    fs_.Count(false);
    return target_->ReadAt(offset, buffer, count);
  }
  void WriteAt(uint64_t offset, const void* buffer, size_t count) override {
    if (fs_.Count(true)) {
      // Half rounds down: a failing 5-byte write leaves 2 bytes in the target, a 1-byte write
      // none.
      target_->WriteAt(offset, buffer, count / 2);
      throw EOSError("Cannot write file \"" + Path() + "\": No space left on device", ENOSPC);
    }
    target_->WriteAt(offset, buffer, count);
  }
  uint64_t Size() override { return target_->Size(); }
  void Truncate(uint64_t size) override {
    fs_.Count(true);
    target_->Truncate(size);
  }
  bool TryLockRange(uint64_t offset, uint64_t length) override {
    return target_->TryLockRange(offset, length);
  }
  void UnlockRange(uint64_t offset, uint64_t length) override {
    target_->UnlockRange(offset, length);
  }
  void Sync() override {
    fs_.Count(true);
    target_->Sync();
  }

 private:
  std::unique_ptr<File> target_;
  FaultFileSystem& fs_;
};

}  // namespace

void FaultFileSystem::FailAt(uint64_t operation, Fault fault, bool persistent) {
  // Counting restarts here, so FailAt(3) means the third operation from now, whatever ran before.
  operations_ = 0;
  failAt_ = operation;
  fault_ = fault;
  persistent_ = persistent;
  failed_ = false;
}

bool FaultFileSystem::Count(bool isWrite) {
  ++operations_;
  // Without this check a persistent fault would fire while disarmed, since every count is above 0.
  if (failAt_ == 0) return false;
  if (operations_ == failAt_ || (persistent_ && operations_ > failAt_)) {
    failed_ = true;
    if (isWrite && fault_ == Fault::kShortWrite) return true;
    throw EOSError("Injected I/O error", EIO);
  }
  return false;
}

std::unique_ptr<File> FaultFileSystem::Open(const std::string& path, FileAccess access,
                                            FileShare share, FileDisposition disposition) {
  return std::make_unique<FaultFile>(Target().Open(path, access, share, disposition), *this);
}

}  // namespace platform
