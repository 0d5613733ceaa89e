// The window messages' contract, run against the system's backend (socket endpoints on POSIX,
// the system's windows on Windows): finding by class, sending with a reply, WM_COPYDATA,
// posting in order, registered numbers shared between processes, a handler's error, and a
// window served in its owner's own thread; the second process is the contract helper.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "SystemBackends.h"

namespace platform {
namespace {

using testsupport::ContractUser;
using testsupport::HelperCommand;
using testsupport::UniqueName;
using testsupport::WaitFor;

// Runs one set of expectations against whichever window message backend the system has. The
// receiving window lives in a helper process, in a second thread or in the test's own thread, and
// the tests reach it through messages_ by class name and handle. Receivers report back through
// replies, log files or captured variables. Because the other side runs on its own schedule, a
// test waits for a window, file or counter before checking it, and stale handles are tried only
// once the window is gone.
class WindowMessagesContract : public ::testing::Test {
 protected:
  WindowHandle AwaitWindow(const std::string& className) {
    WindowHandle window;
    // The predicate stores the handle it tests, so the last lookup is what gets returned; after a
    // time-out that is an empty handle, which callers must check.
    WaitFor([&] { return bool(window = messages_.FindWindowA(className)); });
    return window;
  }

  // Members are built in declaration order, so the user's surroundings stand before this fixture
  // asks for the backend.
  ContractUser user_;
  WindowMessages& messages_ = testsupport::SystemWindowMessages();
};

TEST_F(WindowMessagesContract, AnotherProcessRepliesAndTakesPostedMessagesInOrder) {
  const std::string className = UniqueName("TTestClass");
  const std::string log = user_ / "log";
  ASSERT_TRUE(testsupport::SystemProcessStarter().WinExec(
      HelperCommand("window " + className + " \"" + log + "\""), SW_HIDE));
  std::string lower = className;
  // tolower is undefined for negative values, hence the step through unsigned char.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const WindowHandle window = AwaitWindow(lower);  // classes compare without case
  ASSERT_TRUE(window);
  // The lookup used lower case, but the name comes back as the window was opened with it.
  EXPECT_EQ(messages_.GetClassNameA(window), className);

  const uint8_t data[] = {1, 2, 200};
  COPYDATASTRUCT copy{7, sizeof data, data};
  // The expected reply packs three facts into one number: the byte sum 1 + 2 + 200 = 203 times
  // 1000, the length 3 times ten, and dwData 7, giving 203037. The byte 200 would show up a signed
  // reading.
  EXPECT_EQ(messages_.SendMessageA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy)),
            203 * 1000 + 30 + 7);
  COPYDATASTRUCT empty{0, 0, nullptr};
  // Copy data without bytes and with a null pointer is still a valid message.
  EXPECT_EQ(messages_.SendMessageA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&empty)), 0);
  EXPECT_EQ(messages_.SendMessageA(window, WM_USER, 5, -3), 2);
  LRESULT result = 0;
  EXPECT_TRUE(messages_.SendMessageTimeoutA(window, WM_USER, 4, 4, 5000, &result));
  EXPECT_EQ(result, 8);
  // Copy data points into the sender's memory, which is lent only while a synchronous send lasts,
  // so posting it is refused.
  EXPECT_FALSE(messages_.PostMessageA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy)));

  std::string expected;
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(messages_.PostMessageA(window, WM_USER + 1, i, -i));
    expected += std::to_string(i) + " " + std::to_string(-i) + "\n";
  }
  // Posted last, the close request is handled after the twenty numbers before it.
  ASSERT_TRUE(messages_.PostMessageA(window, WM_CLOSE, 0, 0));
  EXPECT_TRUE(WaitFor([&] { return !messages_.FindWindowA(className); }));
  EXPECT_EQ(messages_.GetClassNameA(window), "");
  EXPECT_EQ(messages_.SendMessageA(window, WM_USER, 1, 1), 0);
  EXPECT_FALSE(messages_.SendMessageTimeoutA(window, WM_USER, 1, 1, 1000, &result));
  // A failed send overwrites the 8 left from the earlier call.
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(messages_.PostMessageA(window, WM_USER, 1, 1));
  // The window can vanish before the helper's log is complete, so the contents are awaited as
  // well.
  EXPECT_TRUE(WaitFor([&] { return testsupport::ReadWholeFile(log) == expected; }))
      << testsupport::ReadWholeFile(log);
}

TEST_F(WindowMessagesContract, AnotherThreadFindsSendsCopiesAndPosts) {
  const std::string className = UniqueName("MoviroListWindow");
  // The owner's thread writes this without a lock; it is read only after the synchronous send has
  // returned. The posted counter has no such reply to wait for and is therefore atomic.
  std::vector<uint8_t> received;
  std::atomic<int> posted{0};
  // Only the raw pointer crosses threads. The owning pointer stays in the owner's thread, so the
  // window is opened, served and closed there.
  std::promise<WindowEndpoint*> opened;
  std::thread owner([&] {
    auto endpoint = messages_.OpenWindow(className, [&](const WindowMessage& m) -> LRESULT {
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
  // Blocks until the window is open, so the lookup below needs no waiting.
  WindowEndpoint* endpoint = opened.get_future().get();

  const WindowHandle window = messages_.FindWindowA(className);
  ASSERT_TRUE(window);
  EXPECT_EQ(window, endpoint->Handle());
  EXPECT_EQ(messages_.GetClassNameA(window), className);
  EXPECT_EQ(messages_.SendMessageA(window, WM_USER + 1, 2, 3), 5);

  std::vector<uint8_t> record(108);
  // The values wrap at 256: index 36 gives 252, index 37 gives 259 - 256 = 3. The record thus
  // holds zeros and high bytes as well.
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i * 7);
  COPYDATASTRUCT data;
  data.dwData = 42;
  data.cbData = static_cast<uint32_t>(record.size());
  data.lpData = record.data();
  EXPECT_EQ(messages_.SendMessageA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 42);
  EXPECT_EQ(received, record);
  EXPECT_FALSE(messages_.PostMessageA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
  EXPECT_TRUE(messages_.PostMessageA(window, WM_USER + 2, 0, 0));
  EXPECT_TRUE(WaitFor([&] { return posted.load() > 0; }));
  EXPECT_EQ(posted.load(), 1);

  // Quit ends Run, and the join makes sure the endpoint has been destroyed before the window is
  // looked up again. From here on the endpoint pointer must not be used.
  endpoint->Quit();
  owner.join();
  EXPECT_FALSE(messages_.FindWindowA(className));
  EXPECT_EQ(messages_.GetClassNameA(window), "");
  EXPECT_EQ(messages_.SendMessageA(window, WM_USER + 1, 2, 3), 0);
  EXPECT_FALSE(messages_.PostMessageA(window, WM_USER + 2, 0, 0));
}

TEST_F(WindowMessagesContract, RegisteredNumbersAreSharedAndIgnoreCase) {
  const std::string out = user_ / "numbers";
  ASSERT_TRUE(testsupport::SystemProcessStarter().WinExec(HelperCommand("numbers \"" + out + "\""),
                                                          SW_HIDE));
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(out); }));
  const UINT ref1 = messages_.RegisterWindowMessageA("REF1");
  const UINT second = messages_.RegisterWindowMessageA("second name");
  EXPECT_EQ(testsupport::ReadWholeFile(out), std::to_string(ref1) + " " + std::to_string(second));
  // The random part makes this a name not registered before, so it has to receive a fresh number.
  const UINT third = messages_.RegisterWindowMessageA(UniqueName("Third Name "));
  for (UINT number : {ref1, second, third}) {
    EXPECT_GE(number, kFirstRegisteredMessage);
    EXPECT_LE(number, kLastRegisteredMessage);
  }
  EXPECT_NE(ref1, second);
  EXPECT_NE(second, third);
  EXPECT_EQ(messages_.RegisterWindowMessageA("Ref1"), ref1);
  EXPECT_EQ(messages_.RegisterWindowMessageA(""), 0u);
}

TEST_F(WindowMessagesContract, OwnWindowIsServedInTheCallingThreadAndAHandlersErrorLeaves) {
  std::vector<UINT> seen;
  auto endpoint = messages_.OpenWindow(UniqueName("Self"), [&](const WindowMessage& m) -> LRESULT {
    // Thrown before the number is recorded, so this message leaves no trace in seen.
    if (m.Msg == WM_USER + 9) throw std::runtime_error("handler failed");
    seen.push_back(m.Msg);
    return 9;
  });
  ASSERT_TRUE(endpoint);
  EXPECT_EQ(messages_.FindWindowA(endpoint->ClassName()), endpoint->Handle());
  // Synchronous to its own window: runs at once instead of waiting on itself.
  EXPECT_EQ(messages_.SendMessageA(endpoint->Handle(), WM_USER, 0, 0), 9);
  EXPECT_EQ(seen, std::vector<UINT>{WM_USER});

  // Posted: waits until the owner dispatches it.
  ASSERT_TRUE(messages_.PostMessageA(endpoint->Handle(), WM_USER + 2, 0, 0));
  // Posting alone runs no handler; the count is still that of the synchronous send.
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(endpoint->WaitAndDispatch(5000), 1);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER, WM_USER + 2}));
  EXPECT_EQ(endpoint->DispatchPending(), 0);
  EXPECT_EQ(endpoint->WaitAndDispatch(20), 0);  // nothing waits: the time-out

  ASSERT_TRUE(messages_.PostMessageA(endpoint->Handle(), WM_USER + 9, 0, 0));
  // Rounds that dispatch nothing are repeated; the handler's exception must come out of
  // WaitAndDispatch in the owner's thread.
  EXPECT_THROW(while (endpoint->WaitAndDispatch(5000) == 0){}, std::runtime_error);

  // From another thread of the process: delivered to the owner's loop.
  std::thread sender([&] { messages_.SendMessageA(endpoint->Handle(), WM_USER + 3, 0, 0); });
  // The sender stays blocked until this thread dispatches its message, so joining before the loop
  // would wait forever.
  while (endpoint->WaitAndDispatch(10000) == 0) {
  }
  sender.join();
  EXPECT_EQ(seen.back(), WM_USER + 3);
}

}  // namespace
}  // namespace platform
