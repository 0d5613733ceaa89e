// TTimer over a platform timer.
#include "framework/Timer.h"

namespace framework {

TTimer::TTimer(TComponent* owner, platform::Timers& timers)
    : TComponent(owner), timer_(timers.CreateTimer()) {}

TTimer::~TTimer() {
  timer_->Stop();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  UpdateTimer();
}

void TTimer::SetInterval(uint32_t intervalMs) {
  if (intervalMs == interval_) return;
  interval_ = intervalMs;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent onTimer) {
  onTimer_ = std::move(onTimer);
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  timer_->Stop();
  if (!enabled_ || interval_ == 0 || !onTimer_) return;
  timer_->Start(interval_, [this] {
    // A copy, so a handler that replaces OnTimer still runs to its end.
    const TNotifyEvent handler = onTimer_;
    if (handler) handler(*this);
  });
}

}  // namespace framework
