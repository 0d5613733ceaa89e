// Timers of the window toolkit's event loop: ticks run on the thread of that loop, between
// its events. Used from that thread only.
#pragma once

#include <memory>

#include "platform/Timers.h"

namespace window {

class QtTimers : public platform::Timers {
 public:
  std::unique_ptr<platform::Timer> CreateTimer() override;
};

}  // namespace window
