// The file-backed registry.
#include "platform/posix/PosixRegistry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/Text.h"
#include "platform/Messages.h"
#include "platform/RegistryFile.h"
#include "platform/posix/PosixServices.h"
#include "platform/posix/PosixUtil.h"

namespace platform {
namespace {

[[noreturn]] void IoError(const std::string& what, const std::string& path, int code = errno) {
  throw ERegistryException(RegistryErrorKind::Io, what + " '" + path + "': " + std::strerror(code));
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void MakeDirectories(const std::string& dir) {
  if (dir.empty() || dir == "/" || dir == ".") return;
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) return;
  MakeDirectories(DirectoryOf(dir));
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    IoError("Cannot create registry folder", dir);
  }
}

// The file a path names, through any symbolic links (also one whose target
// does not exist yet), so that writing keeps the links and writes their target.
std::string ResolveLinks(std::string path) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) IoError("Cannot read the link", path);
    target.resize(static_cast<size_t>(n));
    path = target.rfind('/', 0) == 0 ? target : DirectoryOf(path) + "/" + target;
  }
  throw ERegistryException(RegistryErrorKind::Io, base::FormatText(kTooManyLinks, {path}));
}

// The file's text; "" when it does not exist. Anything but a regular file
// (a FIFO would block the reader for good, a device could be endless) is
// refused.
std::string ReadWholeFile(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) {
    if (errno == ENOENT || errno == ENOTDIR) return "";  // no file can be there yet
    IoError("Cannot open registry file", path);
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) IoError("Cannot examine registry file", path);
  if (!S_ISREG(st.st_mode)) {
    throw ERegistryException(RegistryErrorKind::Io,
                             base::FormatText(kRegistryFileNotRegular, {path}));
  }
  std::string text;
  char buffer[65536];
  while (true) {
    ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      IoError("Cannot read registry file", path);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

void WriteAll(int fd, const std::string& text, const std::string& path) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      IoError("Cannot write registry file", path);
    }
    done += static_cast<size_t>(n);
  }
}

// Replaces `path` by a file holding `text`, never leaving a partial file; the
// new file keeps the permissions of the one it replaces (0600 for a new one).
void ReplaceFile(const std::string& path, const std::string& text) {
  mode_t mode = 0600;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
  std::string temp = path + ".XXXXXX";
  UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (!fd) IoError("Cannot create a temporary file for", path);
  try {
    ::fchmod(fd.Get(), mode);
    WriteAll(fd.Get(), text, temp);
    if (::fsync(fd.Get()) != 0) IoError("Cannot flush registry file", temp);
    fd.Reset();
    if (::rename(temp.c_str(), path.c_str()) != 0) IoError("Cannot replace registry file", path);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  UniqueFd dir(::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir) ::fsync(dir.Get());
}

}  // namespace

std::string PosixRegistry::FilePath() const {
  return filePath_.empty() ? RegistryFilePath() : filePath_;
}

void PosixRegistry::Read(const std::function<void(const RegistryTree&)>& reader) {
  // The file is only ever replaced whole (rename), so a reader needs no lock.
  std::string path = FilePath();
  RegistryTree tree = ParseRegistryFile(ReadWholeFile(path), path);
  reader(tree);
}

void PosixRegistry::Update(const std::function<void(RegistryTree&)>& writer) {
  std::string path = ResolveLinks(FilePath());
  MakeDirectories(DirectoryOf(path));
  std::string lockPath = path + ".lock";
  UniqueFd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!lock) IoError("Cannot open registry lock", lockPath);
  while (::flock(lock.Get(), LOCK_EX) != 0) {
    if (errno != EINTR) IoError("Cannot lock registry", lockPath);
  }
  // A file that does not parse is reported and left as it is.
  RegistryTree tree = ParseRegistryFile(ReadWholeFile(path), path);
  RegistryTree before = tree;
  writer(tree);
  if (tree == before) return;
  ReplaceFile(path, FormatRegistryFile(tree));
}

Registry& DefaultRegistry() {
  static PosixRegistry registry;
  return registry;
}

}  // namespace platform
