// TTimer: a component that raises OnTimer every Interval milliseconds while it
// is Enabled, on the components' thread, through a timer of the platform.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/Component.h"
#include "platform/Timers.h"

namespace framework {

class TTimer : public TComponent {
 public:
  // timers makes the platform timer behind this one and must outlive it.
  TTimer(TComponent* owner, platform::Timers& timers);
  ~TTimer() override;

  const char* ClassName() const override { return "TTimer"; }

  // The timer runs while Enabled (default true), Interval (default 1000) is
  // above 0 and OnTimer is set; changing any of them starts the count over.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  uint32_t Interval() const { return interval_; }
  void SetInterval(uint32_t intervalMs);
  const TNotifyEvent& OnTimer() const { return onTimer_; }
  void SetOnTimer(TNotifyEvent onTimer);

 private:
  void UpdateTimer();

  std::unique_ptr<platform::Timer> timer_;
  bool enabled_ = true;
  uint32_t interval_ = 1000;
  TNotifyEvent onTimer_;
};

}  // namespace framework
