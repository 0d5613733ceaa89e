// File services of the platform layer: opening with access and sharing modes,
// positional reads and writes, size, truncation, byte-range locks, flushing, the
// read-only attribute and sleeping. FileSystem is the interface handed to the
// code that needs files; PosixFileSystem() (posix/) is the operating-system backend,
// ForwardingFileSystem forwards every call (subclass it to override one); the
// doubles (in-memory, fault-injecting) are in doubles/.
// File objects are used from one thread at a time; the file systems themselves
// may be shared between threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

namespace platform {

// An error of the operating system (or of a double standing in for it),
// carrying the errno-style code and a text that names the file concerned.
class EOSError : public std::runtime_error {
 public:
  EOSError(const std::string& message, int code) : std::runtime_error(message), code_(code) {}
  int Code() const { return code_; }

 private:
  int code_;
};

// Opening refused because another opener's sharing mode excludes this one.
class ESharingViolation : public EOSError {
 public:
  explicit ESharingViolation(const std::string& path);
};

enum class FileAccess { kRead, kReadWrite };
// kExclusive: no other opener at the same time; kShared: others may read and
// write while this handle is open (unless one of them is exclusive).
enum class FileShare { kExclusive, kShared };
enum class FileDisposition { kOpenExisting, kCreateAlways };

class File {
 public:
  virtual ~File() = default;
  virtual const std::string& Path() const = 0;
  // Reads up to count bytes at offset; returns fewer only at the end of file.
  virtual size_t ReadAt(uint64_t offset, void* buffer, size_t count) = 0;
  // Writes all count bytes at offset or raises EOSError.
  virtual void WriteAt(uint64_t offset, const void* buffer, size_t count) = 0;
  virtual uint64_t Size() = 0;
  virtual void Truncate(uint64_t size) = 0;
  // Takes an exclusive lock on the byte range without waiting; false when any
  // other handle (in this process or another) holds it, or this handle holds
  // it already (the lock is not re-entrant).
  virtual bool TryLockRange(uint64_t offset, uint64_t length) = 0;
  // Releases a range taken with TryLockRange; nothing when it is not held.
  virtual void UnlockRange(uint64_t offset, uint64_t length) = 0;
  // Writes the file's data to the storage device.
  virtual void Sync() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Raises ESharingViolation when the sharing modes conflict, EOSError for
  // other failures (missing file, no permission).
  virtual std::unique_ptr<File> Open(const std::string& path, FileAccess access, FileShare share,
                                     FileDisposition disposition) = 0;
  virtual bool FileExists(const std::string& path) = 0;
  // The read-only attribute: the file carries no write permission.
  virtual bool IsReadOnly(const std::string& path) = 0;
  virtual void SetReadOnly(const std::string& path, bool readOnly) = 0;
  virtual void DeleteFile(const std::string& path) = 0;
  // Gives the file at from the name to, replacing a file of that name in one
  // step (readers see the old file or the new one, never neither).
  virtual void RenameFile(const std::string& from, const std::string& to) = 0;
  virtual void Sleep(uint32_t milliseconds) = 0;
};

// Creates the file at `path` (emptying one that exists) and writes `size`
// bytes to it; for tests and tools that lay a file down in one step.
void WriteWholeFile(FileSystem& fs, const std::string& path, const void* bytes, size_t size);

class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& target) : target_(target) {}
  std::unique_ptr<File> Open(const std::string& path, FileAccess access, FileShare share,
                             FileDisposition disposition) override {
    return target_.Open(path, access, share, disposition);
  }
  bool FileExists(const std::string& path) override { return target_.FileExists(path); }
  bool IsReadOnly(const std::string& path) override { return target_.IsReadOnly(path); }
  void SetReadOnly(const std::string& path, bool readOnly) override {
    target_.SetReadOnly(path, readOnly);
  }
  void DeleteFile(const std::string& path) override { target_.DeleteFile(path); }
  void RenameFile(const std::string& from, const std::string& to) override {
    target_.RenameFile(from, to);
  }
  void Sleep(uint32_t milliseconds) override { target_.Sleep(milliseconds); }

 protected:
  FileSystem& Target() { return target_; }

 private:
  FileSystem& target_;
};

}  // namespace platform
