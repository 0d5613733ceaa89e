// TTimer over hand-driven platform timers.
#include "framework/Timer.h"

#include <gtest/gtest.h>

#include "platform/doubles/ManualTimers.h"

namespace framework {
namespace {

TEST(TimerTest, TicksEveryIntervalOnlyWhileEnabledWithAHandler) {
  platform::ManualTimers timers;
  TTimer timer(nullptr, timers);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 1000u);
  EXPECT_EQ(timers.RunningCount(), 0);  // no handler yet

  std::vector<uint64_t> ticks;
  timer.SetOnTimer([&](TComponent& sender) {
    EXPECT_EQ(&sender, &timer);
    ticks.push_back(timers.Now());
  });
  timers.Advance(2500);
  // At 1000 per tick, 2500 holds two ticks and leaves 500 over.
  EXPECT_EQ(ticks, (std::vector<uint64_t>{1000, 2000}));

  timer.SetInterval(300);  // the count starts over at 2500
  timers.Advance(700);
  // The 500 left over is dropped: ticks fall at 2500 + 300 = 2800 and at 3100, and the next, 3400,
  // lies beyond the end at 3200.
  EXPECT_EQ(ticks, (std::vector<uint64_t>{1000, 2000, 2800, 3100}));

  timer.SetEnabled(false);
  timers.Advance(1000);
  EXPECT_EQ(ticks.size(), 4u);
  timer.SetEnabled(true);
  timer.SetInterval(0);
  // An interval of 0 stops the timer although it is enabled and has a handler.
  EXPECT_EQ(timers.RunningCount(), 0);
}

TEST(TimerTest, AHandlerMayStopItsTimerAndAnOwnerFreesIt) {
  platform::ManualTimers timers;
  int ticks = 0;
  {
    TComponent owner;
    auto* timer = new TTimer(&owner, timers);
    timer->SetInterval(10);
    timer->SetOnTimer([&](TComponent&) {
      // Ten ticks would fit into 100, but the second one disables the timer from inside its own
      // handler.
      if (++ticks == 2) timer->SetEnabled(false);
    });
    timers.Advance(100);
    EXPECT_EQ(ticks, 2);
    // Started again so that a platform timer is running when the owner goes; otherwise the count
    // of 0 afterwards would prove nothing.
    timer->SetEnabled(true);
    EXPECT_EQ(timers.RunningCount(), 1);
  }
  EXPECT_EQ(timers.RunningCount(), 0);
  timers.Advance(100);
  EXPECT_EQ(ticks, 2);
}

}  // namespace
}  // namespace framework
