// Files kept in memory.
#include "platform/doubles/MemFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {

// Holds one file's bytes, read-only flag, openers and locked ranges, apart from its name. The file
// system maps names to these nodes, and each open file shares ownership of its node, so content
// lives on for open files after a delete or rename. Opening checks the sharing rules and registers
// the opener; closing undoes that and drops its locks. One mutex, owned by the file system and
// borrowed by its files, guards all of it, so the file system must outlive its files.
struct MemFileSystem::Node {
  std::vector<uint8_t> bytes;
  bool readOnly = false;
  int sharedOpeners = 0;
  bool exclusiveOpener = false;
  struct Range {
    uint64_t offset, length;
    const void* owner;
  };
  std::vector<Range> locks;
};

namespace {

class MemFile : public File {
 public:
  MemFile(std::string path, std::shared_ptr<MemFileSystem::Node> node, std::mutex& mutex,
          bool writable, bool exclusive)
      : path_(std::move(path)),
        node_(std::move(node)),
        mutex_(mutex),
        writable_(writable),
        exclusive_(exclusive) {}

  // Closing gives back the share taken in Open and removes the locks this object still owns, so
  // others can open the file or lock those ranges.
  ~MemFile() override {
    std::lock_guard<std::mutex> guard(mutex_);
    if (exclusive_)
      node_->exclusiveOpener = false;
    else
      --node_->sharedOpeners;
    auto& locks = node_->locks;
    locks.erase(std::remove_if(locks.begin(), locks.end(),
                               [this](const auto& r) { return r.owner == this; }),
                locks.end());
  }

  const std::string& Path() const override { return path_; }

  size_t ReadAt(uint64_t offset, void* buffer, size_t count) override {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto& bytes = node_->bytes;
    // Reading at or past the end gives 0 bytes; the check also keeps the subtraction below from
    // wrapping around.
    if (offset >= bytes.size()) return 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, bytes.size() - offset));
    std::memcpy(buffer, bytes.data() + offset, n);
    return n;
  }

  void WriteAt(uint64_t offset, const void* buffer, size_t count) override {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!writable_)
      throw EOSError("Cannot write file \"" + path_ + "\": Bad file descriptor", EBADF);
    // Without this, an empty write past the end would still grow the file.
    if (count == 0) return;
    auto& bytes = node_->bytes;
    // A gap before the offset is filled with zeros: writing 2 bytes at 10 into a 4-byte file makes
    // it 12 long, with bytes 4 to 9 zero.
    if (offset + count > bytes.size()) bytes.resize(static_cast<size_t>(offset + count));
    std::memcpy(bytes.data() + offset, buffer, count);
  }

  uint64_t Size() override {
    std::lock_guard<std::mutex> guard(mutex_);
    return node_->bytes.size();
  }

  void Truncate(uint64_t size) override {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!writable_)
      throw EOSError("Cannot resize file \"" + path_ + "\": Bad file descriptor", EBADF);
    // Growing fills the new part with zeros; shrinking drops the tail.
    node_->bytes.resize(static_cast<size_t>(size));
  }

  bool TryLockRange(uint64_t offset, uint64_t length) override {
    std::lock_guard<std::mutex> guard(mutex_);
    // Ranges are half open: after locking 10 bytes at 0, a lock at 10 succeeds and one at 9 fails.
    // This file's own locks count too, so locking the same range twice fails.
    for (const auto& r : node_->locks)
      if (offset < r.offset + r.length && r.offset < offset + length) return false;
    node_->locks.push_back({offset, length, this});
    return true;
  }

  void UnlockRange(uint64_t offset, uint64_t length) override {
    std::lock_guard<std::mutex> guard(mutex_);
    auto& locks = node_->locks;
    // Only an exact match on owner, offset and length is released; part of a range, or another
    // file's range, stays locked.
    auto it = std::find_if(locks.begin(), locks.end(), [&](const auto& r) {
      return r.owner == this && r.offset == offset && r.length == length;
    });
    if (it != locks.end()) locks.erase(it);
  }

  void Sync() override {}

 private:
  std::string path_;
  std::shared_ptr<MemFileSystem::Node> node_;
  std::mutex& mutex_;
  bool writable_;
  bool exclusive_;
};

// Never returns, so callers may use their iterator after the check without an else.
[[noreturn]] void NoSuchFile(const std::string& what, const std::string& path) {
  throw EOSError(what + " \"" + path + "\": No such file or directory", ENOENT);
}

}  // namespace

MemFileSystem::MemFileSystem() = default;
MemFileSystem::~MemFileSystem() = default;

std::unique_ptr<File> MemFileSystem::Open(const std::string& path, FileAccess access,
                                          FileShare share, FileDisposition disposition) {
  std::lock_guard<std::mutex> guard(mutex_);
  const bool create = disposition == FileDisposition::kCreateAlways;
  auto it = files_.find(path);
  if (it == files_.end()) {
    if (!create) NoSuchFile("Cannot open file", path);
    it = files_.emplace(path, std::make_shared<Node>()).first;
  }
  Node& node = *it->second;
  // kCreateAlways gives a writable file whatever access was asked for.
  const bool writable = create || access == FileAccess::kReadWrite;
  if (writable && node.readOnly)
    throw EOSError("Cannot open file \"" + path + "\": Permission denied", EACCES);
  const bool exclusive = share == FileShare::kExclusive;
  // An exclusive open needs a file with no openers at all; a shared one only needs no exclusive
  // opener.
  if (node.exclusiveOpener || (exclusive && node.sharedOpeners > 0)) throw ESharingViolation(path);
  if (exclusive)
    node.exclusiveOpener = true;
  else
    ++node.sharedOpeners;
  // Emptied only after the checks, so a refused open leaves the old content intact.
  if (create) node.bytes.clear();
  return std::make_unique<MemFile>(path, it->second, mutex_, writable, exclusive);
}

bool MemFileSystem::FileExists(const std::string& path) {
  std::lock_guard<std::mutex> guard(mutex_);
  return files_.count(path) != 0;
}

bool MemFileSystem::IsReadOnly(const std::string& path) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto it = files_.find(path);
  if (it == files_.end()) NoSuchFile("Cannot read attributes of file", path);
  return it->second->readOnly;
}

void MemFileSystem::SetReadOnly(const std::string& path, bool readOnly) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto it = files_.find(path);
  if (it == files_.end()) NoSuchFile("Cannot change attributes of file", path);
  // The flag is tested in Open alone, so a file already open for writing can still be written.
  it->second->readOnly = readOnly;
}

void MemFileSystem::DeleteFile(const std::string& path) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Only the name goes; files still open keep the node and its bytes until they close.
  if (files_.erase(path) == 0) NoSuchFile("Cannot delete file", path);
}

void MemFileSystem::RenameFile(const std::string& from, const std::string& to) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto it = files_.find(from);
  if (it == files_.end()) NoSuchFile("Cannot rename file", from);
  // Keeps the node alive while its old entry is erased. An existing target name is replaced, and
  // renaming a file to itself works because the erase comes before the insert.
  std::shared_ptr<Node> node = it->second;
  files_.erase(it);
  files_[to] = std::move(node);
}

void MemFileSystem::Sleep(uint32_t milliseconds) {
  std::lock_guard<std::mutex> guard(mutex_);
  slept_ += milliseconds;
}

uint64_t MemFileSystem::SleptMilliseconds() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return slept_;
}

}  // namespace platform
