// The thread's error object: what the last failing automation method on this thread reported
// for its caller. Each thread has its own; nothing is shared between threads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "com/Types.h"

namespace com {

struct ErrorInfo {
  GUID Guid;                // the interface that raised it
  std::string Source;       // ProgID of the raising class
  std::string Description;  // the error's message text
  std::uint32_t HelpContext = 0;
};

// Replaces the thread's error object (nothing clears it).
void SetErrorInfo(std::optional<ErrorInfo> info);
// Takes the thread's error object, leaving none behind.
std::optional<ErrorInfo> GetErrorInfo();

}  // namespace com
