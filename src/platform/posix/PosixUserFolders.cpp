// Folder names and folder creation on POSIX systems.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/UserFolders.h"

namespace platform {

namespace {

// Names the default folder below the user's home and creates chains of folders. The home comes
// from HOME, else from the password database, else it is "/". ForceDirectories climbs to the
// parents first, so that each one exists before its child is made.
std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir)
    return found->pw_dir;
  return "/";
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

char PathDelimiter() {
  return '/';
}

std::string DefaultFlashesFolder() {
  std::string home = HomeFolder();
  if (!EndsWithPathDelimiter(home)) home += '/';
  return home + "My Flashes/";
}

bool EndsWithPathDelimiter(std::string_view path) {
  return !path.empty() && path.back() == PathDelimiter();
}

bool ForceDirectories(const std::string& path) {
  if (path.empty()) throw EOSError("无法创建目录", EINVAL);
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (IsFolder(folder)) return true;
  const std::size_t slash = folder.rfind('/');
  // For "/a/b/c/" the trailing slash is gone by now and "/a/b" is made first; "/a" and "a" go
  // straight to mkdir.
  if (slash != std::string::npos && slash > 0) {
    if (!ForceDirectories(folder.substr(0, slash))) return false;
  }
  if (::mkdir(folder.c_str(), 0777) == 0) return true;
  // Another process may have made the folder in the meantime, which counts as success; a plain
  // file of that name does not.
  return errno == EEXIST && IsFolder(folder);
}

}  // namespace platform
