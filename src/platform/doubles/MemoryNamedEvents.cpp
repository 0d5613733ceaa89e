// The in-process named events double.
#include "platform/doubles/MemoryNamedEvents.h"

#include <chrono>
#include <condition_variable>

#include "base/Text.h"
#include "platform/FileSystem.h"
#include "platform/Messages.h"

namespace platform {

// Holds the signal that all handles of one event name share. Creating an event looks the name up
// and joins the live state or makes a new one. Handles own the state while the name table only
// watches it, so the event ends when its last handle closes or is destroyed. The table has its own
// mutex, separate from the one in each state.
struct MemoryNamedEvents::State {
  std::mutex Mutex;
  std::condition_variable Cond;
  bool Signalled = false;
  bool ManualReset = true;
};

namespace {

class MemoryEvent : public NamedEvent {
 public:
  MemoryEvent(std::string name, std::shared_ptr<MemoryNamedEvents::State> state, bool existed,
              std::function<void(const std::string&)> onWait)
      : name_(std::move(name)),
        state_(std::move(state)),
        existed_(existed),
        onWait_(std::move(onWait)) {}

  const std::string& Name() const override { return name_; }
  bool AlreadyExisted() const override { return existed_; }

  void SetEvent() override {
    auto& s = State();
    std::lock_guard<std::mutex> lock(s.Mutex);
    s.Signalled = true;
    // Wakes all waiters even for an auto-reset event; the first to get the mutex clears the signal
    // and the others go on waiting.
    s.Cond.notify_all();
  }
  void ResetEvent() override {
    auto& s = State();
    std::lock_guard<std::mutex> lock(s.Mutex);
    s.Signalled = false;
  }
  WaitResult WaitForSingleObject(int timeoutMs) override {
    auto& s = State();
    // Runs before the lock is taken, because a hook that signals this event needs the same mutex
    // and would deadlock.
    if (onWait_) onWait_(name_);
    std::unique_lock<std::mutex> lock(s.Mutex);
    auto ready = [&] { return s.Signalled; };
    // A negative timeout waits without limit; 0 only tests the current signal.
    bool signalled = timeoutMs < 0
                         ? (s.Cond.wait(lock, ready), true)
                         : s.Cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    if (!signalled) return WaitResult::WAIT_TIMEOUT;
    // An auto-reset event lets one wait through per signal, cleared under the same lock that saw
    // it.
    if (!s.ManualReset) s.Signalled = false;
    return WaitResult::WAIT_OBJECT_0;
  }
  void CloseHandle() override { state_.reset(); }

 private:
  MemoryNamedEvents::State& State() {
    if (!state_) throw EOSError(base::FormatText(kNamedEventClosed, {name_}), 9);
    return *state_;
  }

  std::string name_;
  std::shared_ptr<MemoryNamedEvents::State> state_;
  bool existed_;
  std::function<void(const std::string&)> onWait_;
};

}  // namespace

std::unique_ptr<NamedEvent> MemoryNamedEvents::CreateEventA(const std::string& name,
                                                            bool manualReset, bool initialState) {
  std::lock_guard<std::mutex> lock(mutex_);
  created_.push_back(name);
  // Gives null for a new name and for one whose handles are all gone. When the event is still
  // open, manualReset and initialState are ignored.
  std::shared_ptr<State> state = events_[name].lock();
  bool existed = state != nullptr;
  if (!state) {
    state = std::make_shared<State>();
    state->ManualReset = manualReset;
    state->Signalled = initialState;
    events_[name] = state;
  }
  // The event gets its own copy of the hook, so a later OnWait affects only events created after
  // it.
  return std::make_unique<MemoryEvent>(name, state, existed, onWait_);
}

bool MemoryNamedEvents::IsOpen(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = events_.find(name);
  return it != events_.end() && !it->second.expired();
}

std::vector<std::string> MemoryNamedEvents::Created() {
  std::lock_guard<std::mutex> lock(mutex_);
  return created_;
}

void MemoryNamedEvents::Signal(const std::string& name) {
  // Holding the state keeps it alive once the table's mutex is released, so the two mutexes are
  // not held together.
  std::shared_ptr<State> state;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = events_.find(name);
    if (it != events_.end()) state = it->second.lock();
  }
  if (!state) return;
  std::lock_guard<std::mutex> lock(state->Mutex);
  state->Signalled = true;
  state->Cond.notify_all();
}

}  // namespace platform
