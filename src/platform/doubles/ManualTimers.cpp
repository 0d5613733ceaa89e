// Hand-driven timers.
#include "platform/doubles/ManualTimers.h"

#include <algorithm>

namespace platform {

// Holds the virtual time and the list of running timers, shared by the factory and the timers it
// creates. Starting a timer adds an entry with its deadline, stopping it removes the entry, and
// advancing the time runs due entries one by one. Shared ownership lets a timer outlive its
// factory.
struct ManualTimers::State {
  struct Entry {
    uint64_t id = 0;
    uint64_t due = 0;
    uint32_t interval = 0;
    std::function<void()> onTick;
  };
  uint64_t now = 0;
  uint64_t nextId = 1;
  std::vector<Entry> running;

  void Remove(uint64_t id) {
    std::erase_if(running, [id](const Entry& e) { return e.id == id; });
  }
  Entry* Find(uint64_t id) {
    for (auto& e : running)
      if (e.id == id) return &e;
    return nullptr;
  }
};

namespace {

class ManualTimer : public Timer {
 public:
  explicit ManualTimer(std::shared_ptr<ManualTimers::State> state)
      : state_(std::move(state)), id_(state_->nextId++) {}
  ~ManualTimer() override { Stop(); }

  void Start(uint32_t intervalMs, std::function<void()> onTick) override {
    // Removing the old entry first keeps at most one per id, so a restart replaces the deadline
    // and callback.
    Stop();
    // An interval of 0 would never move the deadline on, and Advance would loop forever.
    const uint32_t interval = std::max<uint32_t>(intervalMs, 1);
    state_->running.push_back({id_, state_->now + interval, interval, std::move(onTick)});
  }
  void Stop() override { state_->Remove(id_); }
  bool Running() const override { return state_->Find(id_) != nullptr; }

 private:
  std::shared_ptr<ManualTimers::State> state_;
  uint64_t id_;
};

}  // namespace

ManualTimers::ManualTimers() : state_(std::make_shared<State>()) {}
ManualTimers::~ManualTimers() = default;

std::unique_ptr<Timer> ManualTimers::CreateTimer() {
  return std::make_unique<ManualTimer>(state_);
}

uint64_t ManualTimers::Now() const {
  return state_->now;
}

int ManualTimers::RunningCount() const {
  return static_cast<int>(state_->running.size());
}

void ManualTimers::Advance(uint64_t ms) {
  const uint64_t end = state_->now + ms;
  for (;;) {
    // The earliest due timer; a tick may stop or restart any timer, so look again each time.
    State::Entry* next = nullptr;
    for (auto& e : state_->running)
      if (e.due <= end && (!next || e.due < next->due)) next = &e;
    if (!next) break;
    state_->now = next->due;
    // Done before the tick, which may change the list and leave next dangling. With interval 10,
    // Advance(25) from 0 ticks at 10 and 20 and leaves 30 due.
    next->due += next->interval;
    const auto tick = next->onTick;  // the tick may restart its timer
    if (tick) tick();
  }
  state_->now = end;
}

}  // namespace platform
