// The per-user runtime folder.
#include "platform/RuntimeDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/PosixUtil.h"

namespace platform {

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
    throw EOSError("Runtime folder '" + dir + "' is not a private folder of this user", EACCES);
  }
  return dir;
}

}  // namespace platform
