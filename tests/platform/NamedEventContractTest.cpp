// The named events' contract, run against the system's backend (shared memory in the runtime
// folder on POSIX, the system's events on Windows): another process signalling the waiter,
// time-outs, the initial state and both reset modes, opening an existing event, and a closed
// handle; the second process is the contract helper.
#include <gtest/gtest.h>

#include <thread>

#include "SystemBackends.h"
#include "platform/FileSystem.h"

namespace platform {
namespace {

using testsupport::UniqueName;

class NamedEventContract : public ::testing::Test {
 protected:
  testsupport::ContractUser user_;
  NamedEvents& events_ = testsupport::SystemNamedEvents();
};

TEST_F(NamedEventContract, AnotherProcessSignalsTheWaiter) {
  const std::string name = UniqueName("MoviroCreating");
  auto event = events_.CreateEventA(name, true, false);
  ASSERT_TRUE(event);
  EXPECT_FALSE(event->AlreadyExisted());
  EXPECT_EQ(event->Name(), name);
  // The helper sets the event only when it opened the existing one.
  ASSERT_TRUE(testsupport::SystemProcessStarter().WinExec(
      testsupport::HelperCommand("event " + name), SW_HIDE));
  EXPECT_EQ(event->WaitForSingleObject(20000), WaitResult::WAIT_OBJECT_0);
  // Manual reset: it stays signalled for every later wait.
  EXPECT_EQ(event->WaitForSingleObject(0), WaitResult::WAIT_OBJECT_0);
  event->ResetEvent();
  EXPECT_EQ(event->WaitForSingleObject(0), WaitResult::WAIT_TIMEOUT);
  EXPECT_EQ(event->WaitForSingleObject(50), WaitResult::WAIT_TIMEOUT);
}

TEST_F(NamedEventContract, AnotherThreadsHandleSignalsTheWaiter) {
  const std::string name = UniqueName("MoviroCreating");
  auto event = events_.CreateEventA(name, true, false);
  std::thread signaller([&] {
    auto opened = events_.CreateEventA(name, true, false);
    EXPECT_TRUE(opened->AlreadyExisted());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    opened->SetEvent();
  });
  EXPECT_EQ(event->WaitForSingleObject(10000), WaitResult::WAIT_OBJECT_0);
  signaller.join();
}

TEST_F(NamedEventContract, InitialStateAndAutoReset) {
  auto manual = events_.CreateEventA(UniqueName("manual"), true, true);
  EXPECT_EQ(manual->WaitForSingleObject(0), WaitResult::WAIT_OBJECT_0);
  EXPECT_EQ(manual->WaitForSingleObject(0), WaitResult::WAIT_OBJECT_0);
  const std::string name = UniqueName("auto");
  auto automatic = events_.CreateEventA(name, false, true);
  EXPECT_EQ(automatic->WaitForSingleObject(0), WaitResult::WAIT_OBJECT_0);
  EXPECT_EQ(automatic->WaitForSingleObject(0), WaitResult::WAIT_TIMEOUT);  // the wait reset it
  // Opening an existing event keeps its state and mode.
  auto again = events_.CreateEventA(name, true, true);
  EXPECT_TRUE(again->AlreadyExisted());
  EXPECT_EQ(again->WaitForSingleObject(0), WaitResult::WAIT_TIMEOUT);
  automatic->SetEvent();
  EXPECT_EQ(again->WaitForSingleObject(0), WaitResult::WAIT_OBJECT_0);
  EXPECT_EQ(automatic->WaitForSingleObject(0), WaitResult::WAIT_TIMEOUT);
}

TEST_F(NamedEventContract, GoneWhenTheLastHandleClosesAndAClosedHandleRefuses) {
  const std::string name = UniqueName("gone");
  auto first = events_.CreateEventA(name, true, false);
  first->SetEvent();
  first->CloseHandle();
  EXPECT_THROW(first->SetEvent(), EOSError);
  EXPECT_THROW(first->ResetEvent(), EOSError);
  EXPECT_THROW(first->WaitForSingleObject(0), EOSError);
  first->CloseHandle();  // closing twice does nothing
  // A new event of the same name starts afresh, not signalled.
  auto fresh = events_.CreateEventA(name, true, false);
  EXPECT_FALSE(fresh->AlreadyExisted());
  EXPECT_EQ(fresh->WaitForSingleObject(0), WaitResult::WAIT_TIMEOUT);
}

}  // namespace
}  // namespace platform
