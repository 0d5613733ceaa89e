// Named events as small shared files in the runtime folder, mapped by every
// handle: a process-shared robust mutex and condition variable, the state and
// a handle count; the last handle to close removes the file.
#pragma once

#include <string>

#include "platform/NamedEvent.h"

namespace platform {

class PosixNamedEvents : public NamedEvents {
 public:
  // Uses RuntimeDir() at each call.
  PosixNamedEvents() = default;
  explicit PosixNamedEvents(std::string directory) : directory_(std::move(directory)) {}

  std::unique_ptr<NamedEvent> CreateEventA(const std::string& name, bool manualReset,
                                           bool initialState) override;

  std::string Directory() const;

 private:
  // The throwing form behind CreateEventA.
  std::unique_ptr<NamedEvent> OpenEvent(const std::string& name, bool manualReset,
                                        bool initialState);

  std::string directory_;
};

}  // namespace platform
