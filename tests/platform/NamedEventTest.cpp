// Named events between real processes: signalling, time-outs, reset modes and
// removal with the last handle.
#include "platform/NamedEvent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "platform/FileSystem.h"
#include "platform/ProcessTestSupport.h"
#include "platform/posix/PosixNamedEvents.h"

namespace platform {
namespace {

using testsupport::Child;
using testsupport::IsolatedUser;

// Works on the POSIX backend directly, so tests can also look at the file behind an event. user_
// is declared before events_ and therefore exists first and is destroyed last.
class NamedEventTest : public ::testing::Test {
 protected:
  // Takes the name as it appears on disk, already percent-encoded; it does no encoding itself.
  std::string EventFile(const std::string& encoded) {
    return user_.Dir() / ("run/moviro/e." + encoded);
  }

  IsolatedUser user_;
  PosixNamedEvents events_;
};

TEST_F(NamedEventTest, AnotherProcessSignalsTheWaiter) {
  auto event = events_.CreateEventA("MoviroCreating", true, false);
  EXPECT_FALSE(event->AlreadyExisted());
  // The child builds its own PosixNamedEvents, so the two processes share nothing but the event's
  // name. Its return value comes back through Wait(), and 1 means it found no existing event.
  Child signaller([] {
    PosixNamedEvents events;
    auto opened = events.CreateEventA("MoviroCreating", true, false);
    if (!opened->AlreadyExisted()) return 1;
    // Gives the parent time to block in its wait first. The test passes in either order, because a
    // manual-reset event stays set.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    opened->SetEvent();
    return 0;
  });
  // The 10 seconds are only an upper bound; the wait ends as soon as the child signals.
  EXPECT_EQ(event->WaitForSingleObject(10000), WaitResult::WAIT_OBJECT_0);
  EXPECT_EQ(signaller.Wait(), 0);
  // Manual reset: it stays signalled for every later wait.
  EXPECT_EQ(event->WaitForSingleObject(0), WaitResult::WAIT_OBJECT_0);
  event->ResetEvent();
  EXPECT_EQ(event->WaitForSingleObject(0), WaitResult::WAIT_TIMEOUT);
}

TEST_F(NamedEventTest, WaitWithoutSignalTimesOut) {
  auto event = events_.CreateEventA("never", true, false);
  EXPECT_EQ(event->WaitForSingleObject(0), WaitResult::WAIT_TIMEOUT);
  // Zero merely polls, while 50 ms goes through a real wait that has to expire.
  EXPECT_EQ(event->WaitForSingleObject(50), WaitResult::WAIT_TIMEOUT);
}

TEST_F(NamedEventTest, InitialStateAndAutoReset) {
  // After the name come the reset mode, true for manual, and the initial state, true for
  // signalled.
  auto manual = events_.CreateEventA("manual", true, true);
  EXPECT_EQ(manual->WaitForSingleObject(0), WaitResult::WAIT_OBJECT_0);
  EXPECT_EQ(manual->WaitForSingleObject(0), WaitResult::WAIT_OBJECT_0);
  auto automatic = events_.CreateEventA("auto", false, true);
  EXPECT_EQ(automatic->WaitForSingleObject(0), WaitResult::WAIT_OBJECT_0);
  EXPECT_EQ(automatic->WaitForSingleObject(0), WaitResult::WAIT_TIMEOUT);
  // Opening an existing event keeps its state and mode.
  auto again = events_.CreateEventA("auto", true, true);
  EXPECT_TRUE(again->AlreadyExisted());
  // The second open asked for a signalled manual event. A time-out shows that neither wish was
  // applied to the existing one.
  EXPECT_EQ(again->WaitForSingleObject(0), WaitResult::WAIT_TIMEOUT);
  automatic->SetEvent();
  // The signal set through one handle is used up by a wait on the other, so the handle that set it
  // times out next.
  EXPECT_EQ(again->WaitForSingleObject(0), WaitResult::WAIT_OBJECT_0);
  EXPECT_EQ(automatic->WaitForSingleObject(0), WaitResult::WAIT_TIMEOUT);
}

TEST_F(NamedEventTest, GoneWhenTheLastHandleCloses) {
  auto first = events_.CreateEventA("a b/c", true, false);
  // The blank becomes %20 and the slash %2F, so the name stays a single file name and does not
  // point into a subfolder.
  const std::string file = EventFile("a%20b%2Fc");
  ASSERT_TRUE(std::filesystem::exists(file));
  // Sets the event and closes its handle on leaving. The file must survive that, as first is still
  // open.
  Child holder([] {
    PosixNamedEvents events;
    auto event = events.CreateEventA("a b/c", true, false);
    event->SetEvent();
    return event->AlreadyExisted() ? 0 : 1;  // closes on exit
  });
  ASSERT_EQ(holder.Wait(), 0);
  EXPECT_TRUE(std::filesystem::exists(file));
  first->CloseHandle();
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_THROW(first->SetEvent(), EOSError);
  first->CloseHandle();  // closing twice does nothing

  // A new event of the same name starts afresh, not signalled.
  auto fresh = events_.CreateEventA("a b/c", true, false);
  EXPECT_FALSE(fresh->AlreadyExisted());
  // The holder had signalled the old event, so a time-out here shows that its state went with the
  // last handle.
  EXPECT_EQ(fresh->WaitForSingleObject(0), WaitResult::WAIT_TIMEOUT);
}

TEST_F(NamedEventTest, HandlesOfADeadProcessAreDropped) {
  // A companion that signalled and then crashed must not leave the event set
  // for the next start.
  Child crashing([] {
    PosixNamedEvents events;
    auto event = events.CreateEventA("MoviroCreating", true, false);
    event->SetEvent();
    ::raise(SIGKILL);
    return 0;
  });
  // SIGKILL runs no destructors, so the child's handle was never closed. Wait() gives -1 here, in
  // place of the lambda's 0.
  EXPECT_EQ(crashing.Wait(), -1);
  // The leftover file is the precondition: the next open has to notice that its only holder is
  // dead and start afresh in spite of it.
  ASSERT_TRUE(std::filesystem::exists(EventFile("MoviroCreating")));
  auto event = events_.CreateEventA("MoviroCreating", true, false);
  EXPECT_FALSE(event->AlreadyExisted());
  EXPECT_EQ(event->WaitForSingleObject(0), WaitResult::WAIT_TIMEOUT);
  event->CloseHandle();
  EXPECT_FALSE(std::filesystem::exists(EventFile("MoviroCreating")));
}

TEST_F(NamedEventTest, ManyProcessesOpenAndCloseWithoutLosingTheEvent) {
  // Held throughout, so none of the children's 6 * 50 = 300 opens may find the event missing,
  // however their closes interleave.
  auto keeper = events_.CreateEventA("busy", true, false);
  std::vector<std::unique_ptr<Child>> children;
  for (int c = 0; c < 6; ++c) {
    children.push_back(std::make_unique<Child>([] {
      PosixNamedEvents events;
      for (int i = 0; i < 50; ++i) {
        auto event = events.CreateEventA("busy", true, false);
        if (!event->AlreadyExisted()) return 1;
      }
      return 0;
    }));
  }
  for (auto& child : children) EXPECT_EQ(child->Wait(), 0);
  // Signals from yet another process after all the churn. If the keeper sees it, its handle still
  // refers to the event that new openers get.
  Child setter([] {
    PosixNamedEvents events;
    events.CreateEventA("busy", true, false)->SetEvent();
    return 0;
  });
  EXPECT_EQ(setter.Wait(), 0);
  EXPECT_EQ(keeper->WaitForSingleObject(0), WaitResult::WAIT_OBJECT_0);
}

}  // namespace
}  // namespace platform
