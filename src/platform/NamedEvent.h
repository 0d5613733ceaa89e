// Named events shared by the processes of one user: created or opened by
// name, set and reset, waited on with a time-out; an event disappears when its
// last handle is closed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

enum class WaitResult : uint32_t {
  WAIT_OBJECT_0 = 0x00000000,  // the event is signalled
  WAIT_TIMEOUT = 0x00000102,
};

constexpr int kInfinite = -1;

// One handle on a named event. Closing the handle (CloseHandle or the
// destructor) releases it; thread-safe.
class NamedEvent {
 public:
  virtual ~NamedEvent() = default;

  virtual const std::string& Name() const = 0;
  // True when this handle opened an event that existed already.
  virtual bool AlreadyExisted() const = 0;

  virtual void SetEvent() = 0;
  virtual void ResetEvent() = 0;
  // Waits until the event is signalled or timeoutMs have passed (kInfinite:
  // no limit). An auto-reset event is reset by the wait that sees it set.
  virtual WaitResult WaitForSingleObject(int timeoutMs) = 0;
  // Releases the handle; later calls on it throw EOSError(EBADF).
  virtual void CloseHandle() = 0;
};

class NamedEvents {
 public:
  virtual ~NamedEvents() = default;

  // Creates the event, or opens it when it exists (then `manualReset` and
  // `initialState` are ignored). Names are case-sensitive. nullptr when the
  // event cannot be made (the reason goes to ReportFailure).
  virtual std::unique_ptr<NamedEvent> CreateEventA(const std::string& name, bool manualReset,
                                                   bool initialState) = 0;
};

}  // namespace platform
