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

// A name as one file-name part inside the runtime folder: letters, digits,
// '_' and '-' stay, every other byte becomes %XX (upper-case hex).
std::string EncodeRuntimeName(const std::string& name);

// The inverse of EncodeRuntimeName; false for a '%' not followed by two
// upper-case hex digits.
bool DecodeRuntimeName(const std::string& encoded, std::string& name);

}  // namespace platform
