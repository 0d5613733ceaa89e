// The POSIX backend of the file services.
//
// Sharing modes are emulated with flock(): every opener takes a whole-file
// flock, shared for FileShare::kShared and exclusive for kExclusive, without
// waiting, so an exclusive opener refuses and is refused by every other opener.
// flock locks belong to the open file description, so two handles in one
// process exclude each other as two processes do, and on local file systems
// they are independent of the fcntl byte-range locks below (on NFS flock is
// mapped onto fcntl locks and would collide with them; database files are
// kept on local disks).
//
// Byte-range locks are open-file-description locks (F_OFD_SETLK): they exclude
// other handles of this process too, unlike classic per-process fcntl locks,
// and are released when the handle is closed. A handle opened read-only cannot
// hold a write lock, so it takes a read lock, which still excludes every
// writing handle; read-only handles only read records under the lock.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/FileSystem.h"

namespace platform {
namespace {

[[noreturn]] void RaiseErrno(const std::string& what, const std::string& path, int code) {
  throw EOSError(what + " \"" + path + "\": " + std::strerror(code), code);
}

class PosixFile : public File {
 public:
  PosixFile(std::string path, int fd, bool writable)
      : path_(std::move(path)), fd_(fd), writable_(writable) {}
  ~PosixFile() override { ::close(fd_); }

  const std::string& Path() const override { return path_; }

  size_t ReadAt(uint64_t offset, void* buffer, size_t count) override {
    size_t done = 0;
    while (done < count) {
      const ssize_t n = ::pread(fd_, static_cast<char*>(buffer) + done, count - done,
                                static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        RaiseErrno("Cannot read file", path_, errno);
      }
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    return done;
  }

  void WriteAt(uint64_t offset, const void* buffer, size_t count) override {
    size_t done = 0;
    while (done < count) {
      const ssize_t n = ::pwrite(fd_, static_cast<const char*>(buffer) + done, count - done,
                                 static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        RaiseErrno("Cannot write file", path_, errno);
      }
      done += static_cast<size_t>(n);
    }
  }

  uint64_t Size() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) RaiseErrno("Cannot read size of file", path_, errno);
    return static_cast<uint64_t>(st.st_size);
  }

  void Truncate(uint64_t size) override {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
      RaiseErrno("Cannot resize file", path_, errno);
  }

  bool TryLockRange(uint64_t offset, uint64_t length) override {
    for (const auto& [start, len] : held_)
      if (start == offset && len == length) return false;
    struct flock fl {};
    fl.l_type = writable_ ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    if (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
      if (errno == EAGAIN || errno == EACCES || errno == EINTR) return false;
      RaiseErrno("Cannot lock file", path_, errno);
    }
    held_.emplace(offset, length);
    return true;
  }

  void UnlockRange(uint64_t offset, uint64_t length) override {
    auto it = held_.find(offset);
    if (it == held_.end() || it->second != length) return;
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    if (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) RaiseErrno("Cannot unlock file", path_, errno);
    held_.erase(it);
  }

  void Sync() override {
    if (::fdatasync(fd_) != 0) RaiseErrno("Cannot flush file", path_, errno);
  }

 private:
  std::string path_;
  int fd_;
  bool writable_;
  std::map<uint64_t, uint64_t> held_;
};

class PosixFs : public FileSystem {
 public:
  std::unique_ptr<File> Open(const std::string& path, FileAccess access, FileShare share,
                             FileDisposition disposition) override {
    const bool create = disposition == FileDisposition::kCreateAlways;
    int flags = O_CLOEXEC | (access == FileAccess::kRead && !create ? O_RDONLY : O_RDWR);
    // Truncation waits until the sharing check has passed, so that a refused
    // create leaves the other opener's file alone.
    if (create) flags |= O_CREAT;
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) RaiseErrno("Cannot open file", path, errno);
    const int mode = (share == FileShare::kExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    while (::flock(fd, mode) != 0) {
      const int code = errno;
      if (code == EINTR) continue;
      ::close(fd);
      if (code == EWOULDBLOCK) throw ESharingViolation(path);
      RaiseErrno("Cannot open file", path, code);
    }
    if (create && ::ftruncate(fd, 0) != 0) {
      const int code = errno;
      ::close(fd);
      RaiseErrno("Cannot create file", path, code);
    }
    return std::make_unique<PosixFile>(path, fd, (flags & O_RDWR) != 0);
  }

  bool FileExists(const std::string& path) override {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }

  bool IsReadOnly(const std::string& path) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) RaiseErrno("Cannot read attributes of file", path, errno);
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  }

  void SetReadOnly(const std::string& path, bool readOnly) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) RaiseErrno("Cannot read attributes of file", path, errno);
    mode_t mode = st.st_mode & 07777;
    mode = readOnly ? (mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    if (::chmod(path.c_str(), mode) != 0)
      RaiseErrno("Cannot change attributes of file", path, errno);
  }

  void DeleteFile(const std::string& path) override {
    if (::unlink(path.c_str()) != 0) RaiseErrno("Cannot delete file", path, errno);
  }

  void RenameFile(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) RaiseErrno("Cannot rename file", from, errno);
  }

  void Sleep(uint32_t milliseconds) override {
    struct timespec ts {};
    ts.tv_sec = milliseconds / 1000;
    ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
  }
};

}  // namespace

FileSystem& PosixFileSystem() {
  static PosixFs fs;
  return fs;
}

}  // namespace platform
