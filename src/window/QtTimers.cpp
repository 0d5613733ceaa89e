// Timers over QTimer.
#include "window/QtTimers.h"

#include <QTimer>

namespace window {

namespace {

// Adapts a repeating QTimer to the platform timer: each Start replaces both callback and interval,
// and timeouts run that callback.
class QtTimer : public platform::Timer {
 public:
  QtTimer() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (onTick_) onTick_();
    });
  }
  void Start(uint32_t intervalMs, std::function<void()> onTick) override {
    onTick_ = std::move(onTick);
    // QTimer takes a signed int, so 3000000000 is capped at 2147483647 instead of turning
    // negative.
    timer_.start(static_cast<int>(std::min<uint32_t>(intervalMs, INT32_MAX)));
  }
  void Stop() override { timer_.stop(); }
  bool Running() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
  std::function<void()> onTick_;
};

}  // namespace

std::unique_ptr<platform::Timer> QtTimers::CreateTimer() {
  return std::make_unique<QtTimer>();
}

}  // namespace window
