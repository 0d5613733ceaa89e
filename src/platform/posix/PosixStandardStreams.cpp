// POSIX backend of the standard-stream queries.
#include "platform/StandardStreams.h"

#include <unistd.h>

namespace platform {

bool StandardErrorIsTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

}  // namespace platform
