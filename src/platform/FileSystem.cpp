// The sharing error and whole-file writing over any file system.
#include "platform/FileSystem.h"

#include <cerrno>

#include "base/Text.h"
#include "platform/Messages.h"

namespace platform {

ESharingViolation::ESharingViolation(const std::string& path)
    : EOSError(base::FormatText(kSharingViolation, {path}), EWOULDBLOCK) {}

void WriteWholeFile(FileSystem& fs, const std::string& path, const void* bytes, size_t size) {
  auto file =
      fs.Open(path, FileAccess::kReadWrite, FileShare::kShared, FileDisposition::kCreateAlways);
  if (size > 0) file->WriteAt(0, bytes, size);
}

}  // namespace platform
