// Window endpoints between real processes: finding by class, synchronous and
// posted messages, registered numbers, dead endpoints and refused peers.
#include "platform/WindowMessages.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <fstream>
#include <thread>

#include "platform/FileSystem.h"
#include "platform/ProcessTestSupport.h"
#include "platform/doubles/MemoryWindowMessages.h"
#include "platform/posix/PosixWindowMessages.h"

namespace platform {
namespace {

using testsupport::Child;
using testsupport::IsolatedUser;
using testsupport::ReadFile;
using testsupport::WaitUntil;

// Tests the POSIX window endpoints with receivers in child processes, and the in-memory double
// beside them. A child opens a window and serves it; the parent finds it by class, sends or posts,
// and learns the outcome from replies, files or the child's exit value, since variables changed in
// the child are not seen by the parent. Each test has an isolated user directory, below which the
// endpoints appear as entries in run/moviro. Most checks on a closed window come after Wait, when
// the child is surely gone.
class WindowMessagesTest : public ::testing::Test {
 protected:
  // Waits until a window of the class appears (opened by a child).
  WindowHandle AwaitWindow(const std::string& className) {
    WindowHandle window;
    // The lookup result is kept by the predicate itself; if the wait runs out, the handle stays
    // empty and the caller's assertion stops the test.
    WaitUntil([&] { return bool(window = windows_.FindWindowA(className)); });
    return window;
  }

  // Declared before windows_, so the isolated surroundings exist when the backend is built and
  // outlive it.
  IsolatedUser user_;
  PosixWindowMessages windows_;
};

TEST_F(WindowMessagesTest, SendsCopyDataAndNumbersAndGetsTheReplies) {
  Child receiver([] {
    PosixWindowMessages windows;
    // Declared ahead of the assignment because the handler captures it by reference to call Quit.
    std::unique_ptr<WindowEndpoint> endpoint;
    endpoint = windows.OpenWindow("TTestClass", [&](const WindowMessage& m) -> LRESULT {
      if (const COPYDATASTRUCT* copy = m.CopyData()) {
        auto* bytes = static_cast<const uint8_t*>(copy->lpData);
        LRESULT sum = 0;
        for (uint32_t i = 0; i < copy->cbData; ++i) sum += bytes[i];
        // Sum, length and dwData land in different digits: bytes 1, 2, 200 with dwData 7 give
        // 203000 + 30 + 7 = 203037, so a lost byte or a wrong field shows.
        return sum * 1000 + copy->cbData * 10 + static_cast<LRESULT>(copy->dwData);
      }
      // Quit makes Run return, which lets the child end with 0.
      if (m.Msg == WM_CLOSE) endpoint->Quit();
      return static_cast<LRESULT>(m.wParam) + m.lParam;
    });
    endpoint->Run();
    return 0;
  });
  WindowHandle window = AwaitWindow("ttestCLASS");
  ASSERT_TRUE(window);
  EXPECT_EQ(windows_.GetClassNameA(window), "TTestClass");

  const uint8_t data[] = {1, 2, 200};
  COPYDATASTRUCT copy{7, sizeof data, data};
  EXPECT_EQ(windows_.SendMessageA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy)),
            203 * 1000 + 30 + 7);
  COPYDATASTRUCT empty{0, 0, nullptr};
  EXPECT_EQ(windows_.SendMessageA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&empty)), 0);
  EXPECT_EQ(windows_.SendMessageA(window, WM_USER, 5, -3), 2);
  // The receiver could not follow a pointer into the sender's memory once the call is over, so
  // copy data is refused for posting.
  EXPECT_FALSE(windows_.PostMessageA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy)));
  EXPECT_TRUE(windows_.PostMessageA(window, WM_CLOSE, 0, 0));
  // Waiting first makes sure that the endpoint is closed before the old handle is tried.
  EXPECT_EQ(receiver.Wait(), 0);
  EXPECT_FALSE(windows_.FindWindowA("TTestClass"));
  EXPECT_EQ(windows_.GetClassNameA(window), "");
  EXPECT_EQ(windows_.SendMessageA(window, WM_USER, 1, 1), 0);
  EXPECT_FALSE(windows_.PostMessageA(window, WM_USER, 1, 1));
}

TEST_F(WindowMessagesTest, PostedMessagesWaitForTheReceiverAndKeepTheirOrder) {
  // The go file holds the receiver back: it starts dispatching only once the file exists.
  const std::string go = user_.Dir() / "go";
  const std::string log = user_.Dir() / "log";
  Child receiver([&] {
    PosixWindowMessages windows;
    std::ofstream out(log);
    std::unique_ptr<WindowEndpoint> endpoint;
    endpoint = windows.OpenWindow("Queue", [&](const WindowMessage& m) -> LRESULT {
      if (m.Msg == WM_CLOSE) {
        endpoint->Quit();
      } else {
        out << m.wParam << ' ' << m.lParam << '\n';
      }
      return 0;
    });
    // Busy elsewhere until the sender has posted everything.
    if (!WaitUntil([&] { return ::access(go.c_str(), F_OK) == 0; })) return 1;
    // The whole queue is already waiting at this point. When the child's function ends, the log
    // stream is closed and flushed, so the parent can read it after Wait.
    endpoint->Run();
    return 0;
  });
  WindowHandle window = AwaitWindow("Queue");
  ASSERT_TRUE(window);
  std::string expected;
  for (int i = 0; i < 20; ++i) {
    // Posting must succeed although nobody is dispatching yet.
    ASSERT_TRUE(windows_.PostMessageA(window, WM_USER + 1, i, -i));
    expected += std::to_string(i) + " " + std::to_string(-i) + "\n";
  }
  ASSERT_TRUE(windows_.PostMessageA(window, WM_CLOSE, 0, 0));
  // Written after the close request, so the receiver finds all twenty-one messages queued.
  testsupport::WriteFile(go, "");
  EXPECT_EQ(receiver.Wait(), 0);
  EXPECT_EQ(ReadFile(log), expected);
}

TEST_F(WindowMessagesTest, RegisteredNumbersAreSharedAndIgnoreCase) {
  const std::string out = user_.Dir() / "numbers";
  Child other([&] {
    PosixWindowMessages windows;
    // The temporary stream is closed at the end of the statement, so the numbers are on disk
    // before the child returns.
    std::ofstream(out) << windows.RegisterWindowMessageA("ref1") << ' '
                       << windows.RegisterWindowMessageA("Second Name");
    return 0;
  });
  ASSERT_EQ(other.Wait(), 0);
  UINT ref1 = windows_.RegisterWindowMessageA("REF1");
  UINT second = windows_.RegisterWindowMessageA("second name");
  EXPECT_EQ(ReadFile(out), std::to_string(ref1) + " " + std::to_string(second));
  // A line break belongs to the name: it gets a number of its own, and the same one again in other
  // letter case.
  UINT third = windows_.RegisterWindowMessageA("third\nline");
  for (UINT number : {ref1, second, third}) {
    EXPECT_GE(number, kFirstRegisteredMessage);
    EXPECT_LE(number, kLastRegisteredMessage);
  }
  EXPECT_NE(ref1, second);
  EXPECT_NE(second, third);
  EXPECT_EQ(windows_.RegisterWindowMessageA("Third\nLine"), third);
  EXPECT_EQ(windows_.RegisterWindowMessageA(""), 0u);
}

TEST_F(WindowMessagesTest, EndpointOfADeadProcessIsIgnoredAndRemoved) {
  Child crashing([] {
    PosixWindowMessages windows;
    auto endpoint = windows.OpenWindow("TMoviroMainForm", [](const WindowMessage&) { return 0; });
    ::raise(SIGKILL);  // dies without closing its endpoint
    return 0;
  });
  // The child was killed by a signal and returned no value, which Wait reports as -1.
  EXPECT_EQ(crashing.Wait(), -1);
  const std::string dir = user_.Dir() / "run/moviro";
  auto entries = [&] {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      // rfind with position 0 is a prefix test; entries not starting with "w." are left out of the
      // count.
      if (entry.path().filename().string().rfind("w.", 0) == 0) ++n;
    }
    return n;
  };
  // The killed process left its entry behind; without it the removal below would prove nothing.
  ASSERT_EQ(entries(), 1);
  // The lookup does two things: it passes over the dead endpoint and deletes its entry.
  EXPECT_FALSE(windows_.FindWindowA("TMoviroMainForm"));
  EXPECT_EQ(entries(), 0);
}

TEST_F(WindowMessagesTest, MessagesFromAnotherUserAreRefused) {
  // The receiver is told to accept only a user id that is not ours, so our
  // own connection stands for another user's process.
  Child receiver([] {
    PosixWindowMessages windows;
    // Any id other than the parent's would do; the sender's real id then fails the comparison.
    windows.SetAcceptedPeerUid(::geteuid() + 1);
    int handled = 0;
    auto endpoint = windows.OpenWindow("Guarded", [&](const WindowMessage&) -> LRESULT {
      ++handled;
      return 42;
    });
    // Waits up to ten seconds for the connection, so that the dispatch below has a peer to refuse.
    pollfd p{endpoint->Fd(), POLLIN, 0};
    ::poll(&p, 1, 10000);
    endpoint->DispatchPending();
    // The count becomes the exit value: 0 means that the handler never ran.
    return handled;
  });
  WindowHandle window = AwaitWindow("Guarded");
  ASSERT_TRUE(window);
  // The handler's 42 must not come back; a refused send yields 0.
  EXPECT_EQ(windows_.SendMessageA(window, WM_USER, 1, 2), 0);
  EXPECT_EQ(receiver.Wait(), 0);
}

TEST_F(WindowMessagesTest, SendToAHungReceiverGivesUpAfterTheTimeout) {
  Child hung([] {
    PosixWindowMessages windows;
    auto endpoint = windows.OpenWindow("Hung", [](const WindowMessage&) { return 1; });
    ::pause();  // never dispatches
    return 0;
  });
  WindowHandle window = AwaitWindow("Hung");
  ASSERT_TRUE(window);
  // SendMessageA takes no time-out of its own, so its limit is set on the backend; the call
  // further down passes 100 ms itself.
  windows_.SetSendTimeout(200);
  EXPECT_EQ(windows_.SendMessageA(window, WM_USER, 0, 0), 0);
  // Starts at 7 so that the 0 checked below must have been written by the failed call.
  LRESULT result = 7;
  EXPECT_FALSE(windows_.SendMessageTimeoutA(window, WM_USER, 0, 0, 100, &result));
  EXPECT_EQ(result, 0);
}

// Peers that connect and never send (or send half a frame) are read without
// blocking: a real message behind twenty of them is answered at once, well
// inside a time-out shorter than one peer's own receive deadline.
TEST_F(WindowMessagesTest, IdlePeersDoNotStallTheReceiver) {
  Child receiver([] {
    PosixWindowMessages windows;
    std::unique_ptr<WindowEndpoint> endpoint;
    endpoint = windows.OpenWindow("Busy", [&](const WindowMessage& m) -> LRESULT {
      if (m.Msg == WM_CLOSE) endpoint->Quit();
      return 5;
    });
    endpoint->Run();
    return 0;
  });
  WindowHandle window = AwaitWindow("Busy");
  ASSERT_TRUE(window);
  std::vector<int> idle;
  for (int i = 0; i < 20; ++i) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The window's id is its socket path. The address is zeroed and one byte is left over, so the
    // path stays terminated.
    std::strncpy(address.sun_path, window.Id().c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Even peers stay silent, odd ones stop after the first four bytes of a header, which covers
    // both kinds of idle peer.
    if (i % 2) {
      ASSERT_EQ(::write(fd, "MVWM", 4), 4);  // a frame that never completes
    }
    // The descriptors stay open until the child has ended; closing one earlier would turn an idle
    // peer into one that hung up.
    idle.push_back(fd);
  }
  LRESULT result = 0;
  EXPECT_TRUE(windows_.SendMessageTimeoutA(window, WM_USER, 0, 0, 1500, &result));
  EXPECT_EQ(result, 5);
  EXPECT_TRUE(windows_.PostMessageA(window, WM_CLOSE, 0, 0));
  EXPECT_EQ(receiver.Wait(), 0);
  for (int fd : idle) ::close(fd);
}

TEST_F(WindowMessagesTest, OwnWindowIsServedInTheCallingThreadAndThroughItsDescriptor) {
  std::vector<UINT> seen;
  auto endpoint = windows_.OpenWindow("Self", [&](const WindowMessage& m) -> LRESULT {
    seen.push_back(m.Msg);
    return 9;
  });
  ASSERT_EQ(windows_.FindWindowA("self"), endpoint->Handle());
  // Synchronous to its own window: runs at once instead of waiting on itself.
  EXPECT_EQ(windows_.SendMessageA(endpoint->Handle(), WM_USER, 0, 0), 9);
  EXPECT_EQ(seen, std::vector<UINT>{WM_USER});

  // Posted: waits in the descriptor until the owner's loop dispatches it.
  ASSERT_TRUE(windows_.PostMessageA(endpoint->Handle(), WM_USER + 2, 0, 0));
  EXPECT_EQ(seen.size(), 1u);
  // The descriptor turns readable when a message waits, so an owner can watch it in a poll loop of
  // its own and then call DispatchPending.
  pollfd p{endpoint->Fd(), POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 10000), 1);
  EXPECT_EQ(endpoint->DispatchPending(), 1);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER, WM_USER + 2}));
  EXPECT_EQ(endpoint->DispatchPending(), 0);

  // From another thread of the process: delivered to the owner's loop.
  std::thread sender([&] { windows_.SendMessageA(endpoint->Handle(), WM_USER + 3, 0, 0); });
  // Must come before the join: the sender is blocked until its message has been dispatched here.
  while (endpoint->WaitAndDispatch(10000) == 0) {
  }
  sender.join();
  EXPECT_EQ(seen.back(), WM_USER + 3);
}

TEST(MemoryWindowMessages, BehavesLikeTheRealOne) {
  MemoryWindowMessages windows;
  std::vector<WPARAM> seen;
  auto older = windows.OpenWindow("C", [&](const WindowMessage&) -> LRESULT { return 1; });
  auto newer = windows.OpenWindow("C", [&](const WindowMessage& m) -> LRESULT {
    seen.push_back(m.wParam);
    return 2;
  });
  WindowHandle window = windows.FindWindowA("c");
  // Of two windows with the same class, the one opened last is found.
  ASSERT_EQ(window, newer->Handle());
  EXPECT_EQ(windows.SendMessageA(window, WM_USER, 1, 0), 2);
  EXPECT_TRUE(windows.PostMessageA(window, WM_USER, 2, 0));
  // The posted 2 is not there yet; it waits for DispatchPending as with the real backend.
  EXPECT_EQ(seen, std::vector<WPARAM>{1});
  EXPECT_EQ(newer->DispatchPending(), 1);
  EXPECT_EQ(seen, (std::vector<WPARAM>{1, 2}));
  EXPECT_EQ(windows.RegisterWindowMessageA("ref1"), windows.RegisterWindowMessageA("REF1"));
  // Destroying the endpoint takes its window out of the search, so the older one becomes visible
  // again.
  newer.reset();
  EXPECT_EQ(windows.FindWindowA("C"), older->Handle());
}

}  // namespace
}  // namespace platform
