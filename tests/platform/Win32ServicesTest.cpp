// The Win32 backends that have no contract test of their own across systems: named events
// (two handles on one event, reset modes, time-outs) and program starts through WinExec.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "platform/NamedEvent.h"
#include "platform/ProcessStart.h"
#include "platform/win32/Win32Services.h"

namespace platform {
namespace {

std::string UniqueName(const char* stem) {
  return std::string(stem) + std::to_string(std::random_device{}());
}

TEST(Win32NamedEvents, AnotherHandleSignalsTheWaiter) {
  const std::string name = UniqueName("MoviroCreating");
  auto event = Win32NamedEvents().CreateEventA(name, true, false);
  EXPECT_FALSE(event->AlreadyExisted());
  EXPECT_EQ(event->Name(), name);
  std::thread signaller([&] {
    auto opened = Win32NamedEvents().CreateEventA(name, true, false);
    EXPECT_TRUE(opened->AlreadyExisted());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    opened->SetEvent();
  });
  EXPECT_EQ(event->WaitForSingleObject(10000), WaitResult::WAIT_OBJECT_0);
  signaller.join();
  // Manual reset: it stays signalled for every later wait.
  EXPECT_EQ(event->WaitForSingleObject(0), WaitResult::WAIT_OBJECT_0);
  event->ResetEvent();
  EXPECT_EQ(event->WaitForSingleObject(50), WaitResult::WAIT_TIMEOUT);
}

TEST(Win32NamedEvents, InitialStateAutoResetAndClosing) {
  auto automatic = Win32NamedEvents().CreateEventA(UniqueName("auto"), false, true);
  EXPECT_EQ(automatic->WaitForSingleObject(0), WaitResult::WAIT_OBJECT_0);
  EXPECT_EQ(automatic->WaitForSingleObject(0), WaitResult::WAIT_TIMEOUT);  // the wait reset it
  const std::string name = UniqueName("gone");
  auto first = Win32NamedEvents().CreateEventA(name, true, false);
  first->CloseHandle();
  first->SetEvent();  // nothing on a closed handle
  EXPECT_FALSE(Win32NamedEvents().CreateEventA(name, true, false)->AlreadyExisted());
}

TEST(Win32ProcessStarter, StartsAProgramDetachedAndRefusesAMissingOne) {
  const std::filesystem::path marker =
      std::filesystem::temp_directory_path() / (UniqueName("moviro-started-") + ".txt");
  ASSERT_TRUE(Win32ProcessStarter().WinExec("cmd.exe /c echo started> \"" + marker.string() + "\"",
                                            SW_SHOW));
  bool seen = false;
  for (int i = 0; i < 200 && !seen; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    seen = std::filesystem::exists(marker) && std::filesystem::file_size(marker) > 0;
  }
  EXPECT_TRUE(seen);
  std::error_code ignored;
  std::filesystem::remove(marker, ignored);
  EXPECT_FALSE(Win32ProcessStarter().WinExec("Z:\\nonexistent\\nothing.exe /x", SW_SHOW));
  EXPECT_FALSE(Win32ProcessStarter().WinExec("", SW_SHOW));
}

}  // namespace
}  // namespace platform
