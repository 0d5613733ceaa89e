// The sharing error and whole-file writing over any file system.
#include "platform/FileSystem.h"

#include <cerrno>

namespace platform {

ESharingViolation::ESharingViolation(const std::string& path)
    : EOSError("Cannot open file \"" + path + "\": the file is being used by another process",
               EWOULDBLOCK) {}

void WriteWholeFile(FileSystem& fs, const std::string& path, const void* bytes, size_t size) {
  auto file =
      fs.Open(path, FileAccess::kReadWrite, FileShare::kShared, FileDisposition::kCreateAlways);
  if (size > 0) file->WriteAt(0, bytes, size);
}

}  // namespace platform
