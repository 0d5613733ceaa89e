// The per-user runtime folder that holds window endpoints, the registered
// message table and named events.
#pragma once

#include <string>

namespace platform {

// $XDG_RUNTIME_DIR/moviro when XDG_RUNTIME_DIR is set, else
// <$TMPDIR or /tmp>/moviro-<uid>. Created with mode 0700 when missing; an
// existing folder must belong to this user and be closed to others (EOSError
// otherwise). Resolved afresh at every call.
std::string RuntimeDir();

}  // namespace platform
