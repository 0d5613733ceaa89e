// The Win32 backends that have no contract test of their own across systems: window messages
// (finding, sending with a reply, WM_COPYDATA, posting, registered numbers, a handler's error),
// named events (two handles on one event, reset modes, time-outs) and program starts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/Locale.h"
#include "platform/NamedEvent.h"
#include "platform/ProcessStart.h"
#include "platform/Services.h"
#include "platform/WindowMessages.h"
#include "platform/win32/Win32Services.h"

namespace platform {
namespace {

std::string UniqueName(const char* stem) {
  return std::string(stem) + std::to_string(std::random_device{}());
}

TEST(Win32WindowMessages, AnotherThreadFindsSendsCopiesAndPosts) {
  WindowMessages& messages = Win32WindowMessages();
  const std::string className = UniqueName("MoviroListWindow");
  std::vector<uint8_t> received;
  std::atomic<int> posted{0};
  std::promise<WindowEndpoint*> opened;
  std::thread owner([&] {
    auto endpoint = messages.OpenWindow(className, [&](const WindowMessage& m) -> LRESULT {
      if (m.Msg == WM_USER + 1) return static_cast<LRESULT>(m.wParam) + m.lParam;
      if (const COPYDATASTRUCT* data = m.CopyData()) {
        const auto* bytes = static_cast<const uint8_t*>(data->lpData);
        received.assign(bytes, bytes + data->cbData);
        return static_cast<LRESULT>(data->dwData);
      }
      if (m.Msg == WM_USER + 2) ++posted;
      return 0;
    });
    opened.set_value(endpoint.get());
    endpoint->Run();
  });
  WindowEndpoint* endpoint = opened.get_future().get();

  const WindowHandle window = messages.FindWindowA(className);
  ASSERT_TRUE(window);
  EXPECT_EQ(window, endpoint->Handle());
  EXPECT_EQ(messages.GetClassNameA(window), className);
  EXPECT_EQ(messages.SendMessageA(window, WM_USER + 1, 2, 3), 5);

  std::vector<uint8_t> record(108);
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i * 7);
  COPYDATASTRUCT data;
  data.dwData = 42;
  data.cbData = static_cast<uint32_t>(record.size());
  data.lpData = record.data();
  EXPECT_EQ(messages.SendMessageA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 42);
  EXPECT_EQ(received, record);
  EXPECT_FALSE(messages.PostMessageA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
  EXPECT_TRUE(messages.PostMessageA(window, WM_USER + 2, 0, 0));
  // Posted messages wait behind sent ones: watch for it to arrive.
  for (int i = 0; i < 400 && posted.load() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(posted.load(), 1);

  endpoint->Quit();
  owner.join();
  EXPECT_FALSE(messages.FindWindowA(className));
  EXPECT_EQ(messages.GetClassNameA(window), "");
  EXPECT_EQ(messages.SendMessageA(window, WM_USER + 1, 2, 3), 0);
  EXPECT_FALSE(messages.PostMessageA(window, WM_USER + 2, 0, 0));
}

TEST(Win32WindowMessages, RegisteredNumbersAndAHandlersError) {
  WindowMessages& messages = Win32WindowMessages();
  const UINT refresh = messages.RegisterWindowMessageA("MoviroRefreshList");
  EXPECT_GE(refresh, kFirstRegisteredMessage);
  EXPECT_LE(refresh, kLastRegisteredMessage);
  EXPECT_EQ(messages.RegisterWindowMessageA("moviroREFRESHlist"), refresh);
  EXPECT_NE(messages.RegisterWindowMessageA("MoviroOther"), refresh);
  EXPECT_EQ(messages.RegisterWindowMessageA(""), 0u);

  auto endpoint = messages.OpenWindow(UniqueName("MoviroFailing"), [](const WindowMessage& m) {
    if (m.Msg == WM_USER) throw std::runtime_error("handler failed");
    return LRESULT{1};
  });
  EXPECT_TRUE(messages.PostMessageA(endpoint->Handle(), WM_USER, 0, 0));
  EXPECT_THROW(endpoint->DispatchPending(), std::runtime_error);
  EXPECT_TRUE(messages.PostMessageA(endpoint->Handle(), WM_USER + 5, 0, 0));
  EXPECT_EQ(endpoint->WaitAndDispatch(1000), 1);
  EXPECT_EQ(endpoint->WaitAndDispatch(20), 0);  // nothing waits: the time-out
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

TEST(Win32Locale, ReadsDatesAndTimesAsTheSystemDoes) {
  const Locale& locale = UserLocale();
  const auto date = locale.StrToDate(" 2026-12-24 ");
  ASSERT_TRUE(date);
  EXPECT_EQ(date->Year, 2026);
  EXPECT_EQ(date->Month, 12);
  EXPECT_EQ(date->Day, 24);
  EXPECT_EQ(date->Hour, 0);
  const auto time = locale.StrToTime("13:05:07");
  ASSERT_TRUE(time);
  EXPECT_EQ(time->Year, 1899);
  EXPECT_EQ(time->Month, 12);
  EXPECT_EQ(time->Day, 30);
  EXPECT_EQ(time->Hour, 13);
  EXPECT_EQ(time->Minute, 5);
  EXPECT_EQ(time->Second, 7);
  const auto both = locale.StrToDateTime("1850-03-01 06:30:00");  // before the epoch of the form
  ASSERT_TRUE(both);
  EXPECT_EQ(both->Year, 1850);
  EXPECT_EQ(both->Day, 1);
  EXPECT_EQ(both->Hour, 6);
  EXPECT_EQ(both->Minute, 30);
  EXPECT_FALSE(locale.StrToDateTime("no date at all"));
  EXPECT_FALSE(locale.StrToDate(""));
  EXPECT_FALSE(locale.TimeAMString().empty());
  const char separator = locale.DecimalSeparator();
  EXPECT_TRUE(separator == '.' || separator == ',');
  EXPECT_EQ(&locale.TextCollation(), &UserCollation());
  EXPECT_GE(locale.Now().Year, 2023);
}

TEST(Win32Services, CarriesTheSystemsBackends) {
  const Services services = Win32Services(IdleTimers());
  EXPECT_EQ(&services.Files, &Win32FileSystem());
  EXPECT_EQ(&services.Messages, &Win32WindowMessages());
  EXPECT_EQ(&services.Events, &Win32NamedEvents());
  EXPECT_EQ(&services.Processes, &Win32ProcessStarter());
  EXPECT_EQ(&services.Collation, &UserCollation());
  EXPECT_EQ(&services.Modules, &SystemModuleLoader());
  EXPECT_EQ(&services.Timers, &IdleTimers());
  EXPECT_EQ(&services.Locale, &UserLocale());
  const int64_t now = services.Clock.UtcMilliseconds();
  EXPECT_GT(now, 1700000000000LL);  // after November 2023
  EXPECT_LT(now, 4102444800000LL);  // before 2100
}

}  // namespace
}  // namespace platform
