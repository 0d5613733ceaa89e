// The per-user runtime folder.
#include "platform/posix/RuntimeDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/Text.h"
#include "platform/Messages.h"
#include "platform/posix/PosixUtil.h"

namespace platform {

// Finds the per-user runtime folder and turns arbitrary names into file-name parts for it and
// back. The folder is created if missing and then checked on each call, so a returned path has
// just passed the test for type, owner and mode. A name encoded here decodes to the same bytes.
std::string RuntimeDir() {
  std::string dir;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) {
    dir = std::string(runtime) + "/moviro";
  } else {
    const char* temp = std::getenv("TMPDIR");
    dir = std::string(temp && *temp ? temp : "/tmp") + "/moviro-" + std::to_string(::geteuid());
  }
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    ThrowErrno("Cannot create runtime folder '" + dir + "'");
  }
  // A folder in a shared place may have been made by someone else: use it only
  // when it is ours and closed to others.
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) ThrowErrno("Cannot examine runtime folder '" + dir + "'");
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    throw EOSError(base::FormatText(kRuntimeFolderNotPrivate, {dir}), EACCES);
  }
  return dir;
}

// Works on single bytes, so a UTF-8 letter becomes several escapes. Since '/', '.' and '%' are
// escaped too, a name cannot form a path, and decoding stays unambiguous.
std::string EncodeRuntimeName(const std::string& name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
        c == '-') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The high half comes first: byte 0xE9 gives 14 and 9, so "%E9".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// On false, `name` keeps what was decoded before the bad escape.
bool DecodeRuntimeName(const std::string& encoded, std::string& name) {
  name.clear();
  for (size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '%') {
      name += encoded[i];
      continue;
    }
    // Both digits must exist: "%4" has size 2 and fails, "%41" has size 3 and yields 4 * 16 + 1 =
    // 65, 'A'.
    if (i + 2 >= encoded.size()) return false;
    int value = 0;
    for (int k = 1; k <= 2; ++k) {
      char c = encoded[i + k];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return false;
      value = value * 16 + d;
    }
    name += static_cast<char>(value);
    i += 2;
  }
  return true;
}

}  // namespace platform
