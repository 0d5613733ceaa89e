// Folder names and folder creation on Windows: backslash-separated paths, either separator
// accepted when creating, drive roots and server shares taken as existing.
#include "platform/FileSystem.h"
#include "platform/UserFolders.h"
#include "platform/win32/Win32Api.h"

namespace platform {

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(win32::Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// "c:" or "\\server\share": nothing above it can be made.
bool IsRoot(const std::string& path) {
  if (path.size() == 2 && path[1] == ':') return true;
  if (path.size() > 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    const std::size_t server = path.find_first_of("\\/", 2);
    return server == std::string::npos ||
           path.find_first_of("\\/", server + 1) == std::string::npos;
  }
  return false;
}

}  // namespace

char PathDelimiter() {
  return '\\';
}

std::string DefaultFlashesFolder() {
  return "c:\\my flashes\\";
}

bool EndsWithPathDelimiter(std::string_view path) {
  return !path.empty() && path.back() == PathDelimiter();
}

bool ForceDirectories(const std::string& path) {
  if (path.empty()) throw EOSError("无法创建目录", ERROR_INVALID_PARAMETER);
  std::string folder = path;
  while (folder.size() > 1 && IsSeparator(folder.back())) folder.pop_back();
  if (IsFolder(folder)) return true;
  if (IsRoot(folder)) return false;
  const std::size_t separator = folder.find_last_of("\\/");
  if (separator != std::string::npos && separator > 0 &&
      !ForceDirectories(folder.substr(0, separator)))
    return false;
  if (CreateDirectoryW(win32::Widen(folder).c_str(), nullptr)) return true;
  return GetLastError() == ERROR_ALREADY_EXISTS && IsFolder(folder);
}

}  // namespace platform
