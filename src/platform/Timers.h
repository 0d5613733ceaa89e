// Repeating timers of the components' thread: a timer calls its tick on the
// thread that runs the components, every interval, until it is stopped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// One timer. Destroying it stops it.
class Timer {
 public:
  virtual ~Timer() = default;
  // Arms the timer to call onTick every intervalMs (> 0) from now; a running
  // timer starts over with the new interval.
  virtual void Start(uint32_t intervalMs, std::function<void()> onTick) = 0;
  virtual void Stop() = 0;
  virtual bool Running() const = 0;
};

class Timers {
 public:
  virtual ~Timers() = default;
  // A new timer, stopped.
  virtual std::unique_ptr<Timer> CreateTimer() = 0;
};

// Timers for a process without an event loop: they can be started and stopped, but no tick
// ever runs.
Timers& IdleTimers();

}  // namespace platform
