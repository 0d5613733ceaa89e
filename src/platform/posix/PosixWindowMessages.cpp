// Window messages over Unix-domain sockets. Each endpoint listens on
// "<runtime>/w.<class>.<pid>.<n>"; a sender opens one connection per message,
// writes one frame and, for SendMessageA, reads one reply frame
// (WindowMessageFrame.h).
#include "platform/posix/PosixWindowMessages.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "base/Text.h"
#include "platform/FailureReport.h"
#include "platform/Messages.h"
#include "platform/WindowMessageFrame.h"
#include "platform/posix/PosixUtil.h"
#include "platform/posix/RuntimeDir.h"

namespace platform {
namespace {

// How long a receiver waits for the rest of a frame once a sender connected.
constexpr int kReceiveTimeoutMs = 2000;

// Window classes and registered message names are compared in this form, so names that differ only
// in ASCII case are the same name.
std::string LowerAscii(const std::string& text) {
  return base::AsciiLowerCase(text);
}

struct EndpointName {
  std::string ClassName;
  pid_t Pid = 0;
};

// Parses "w.<class>.<pid>.<n>".
bool ParseEndpointFile(const std::string& file, EndpointName& out) {
  if (file.rfind("w.", 0) != 0) return false;
  size_t last = file.rfind('.');
  if (last <= 2) return false;
  size_t pidDot = file.rfind('.', last - 1);
  // The name is split from the right, so a dot inside the class part would do no harm.
  // "w.Main.123.4" has its last dot at 10 and pidDot at 6, which gives the pid "123" and the class
  // "Main". "w.123.4" has pidDot at 1 and is refused, because no class part is left.
  if (pidDot == std::string::npos || pidDot < 2) return false;
  std::string pid = file.substr(pidDot + 1, last - pidDot - 1);
  if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) return false;
  out.Pid = static_cast<pid_t>(std::stol(pid));
  return DecodeRuntimeName(file.substr(2, pidDot - 2), out.ClassName);
}

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Fails rather than cutting a path short: the path and its terminating zero must fit sun_path, so
// with a 108-byte field the longest path is 107 bytes.
bool FillAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Deadlines use the steady clock, so setting the system time neither shortens nor extends a wait.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Waits for `events` on fd until deadline (< 0: none); false on time-out.
bool WaitFd(int fd, short events, int64_t deadline) {
  while (true) {
    int timeout = -1;
    // Worked out anew on each pass, so interruptions by signals do not lengthen the wait. With a
    // deadline of 5000, the time 4700 gives 300 ms and the time 5100 gives 0, which still reports
    // a descriptor that is ready.
    if (deadline >= 0) timeout = static_cast<int>(std::max<int64_t>(0, deadline - NowMs()));
    pollfd p{fd, events, 0};
    int n = ::poll(&p, 1, timeout);
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return false;
  }
}

// Succeeds only with all `size` bytes; after a failure the buffer may be partly filled. sawEof is
// set only when the peer closed before the first byte, which tells a clean end from a cut one.
bool ReadExact(int fd, uint8_t* buffer, size_t size, int64_t deadline, bool* sawEof = nullptr) {
  size_t done = 0;
  while (done < size) {
    if (!WaitFd(fd, POLLIN, deadline)) return false;
    ssize_t n = ::recv(fd, buffer + done, size - done, 0);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    if (n == 0) {
      if (sawEof && done == 0) *sawEof = true;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool WriteExact(int fd, const uint8_t* buffer, size_t size, int64_t deadline) {
  size_t done = 0;
  while (done < size) {
    // Sends first and waits only when the socket buffer is full, so a deadline that is already
    // reached still sends what fits. MSG_NOSIGNAL turns a closed peer into an error return instead
    // of a SIGPIPE that could end the process.
    ssize_t n = ::send(fd, buffer + done, size - done, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        if (!WaitFd(fd, POLLOUT, deadline)) return false;
        continue;
      }
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Asks the kernel for the peer's user, so the answer does not depend on anything the peer writes.
bool PeerUid(int fd, uid_t& uid) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  uid = cred.uid;
  return true;
}

// Refused means that nobody listens at the path or that the file is gone, and FindWindowA removes
// the file on it. Failed covers the other errors, among them a backlog still full at the deadline,
// so the two must stay apart.
enum class ConnectResult { Connected, Refused, Failed };

// Connects without blocking on a full backlog for longer than the deadline.
ConnectResult Connect(const std::string& path, int64_t deadline, UniqueFd& out) {
  sockaddr_un address;
  if (!FillAddress(path, address)) return ConnectResult::Failed;
  // Each attempt takes a new socket, and the deadline is checked only after a failed attempt, so
  // at least one is made even when the deadline has passed. A negative deadline retries for as
  // long as the backlog stays full.
  while (true) {
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) return ConnectResult::Failed;
    if (::connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      out = std::move(fd);
      return ConnectResult::Connected;
    }
    if (errno == ECONNREFUSED || errno == ENOENT) return ConnectResult::Refused;
    if (errno != EAGAIN && errno != EINTR) return ConnectResult::Failed;
    // The receiver's backlog is full: it is alive but busy.
    if (deadline >= 0 && NowMs() >= deadline) return ConnectResult::Failed;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

class PosixEndpoint;

// Endpoints open in this process, so that a send from the owning thread to
// its own window runs the handler directly instead of waiting on itself.
std::mutex localMutex;
// Keyed by socket path, which is also the id of the window's handle. The pointers do not own: the
// constructor enters the endpoint and the destructor removes it, both under localMutex.
std::map<std::string, PosixEndpoint*> localEndpoints;
// Keeps the file names of several windows of one class in this process apart; the first endpoint
// gets 1.
std::atomic<unsigned> endpointCounter{0};

// One open window: a listening socket, the connections whose frames are still arriving, and the
// handler. DispatchPending accepts what waits, collects bytes without blocking and hands each
// whole frame to Deliver, so a slow sender does not hold up the others. An event loop can watch Fd
// and call DispatchPending itself, or leave the waiting to WaitAndDispatch or Run. The list of
// arriving connections has no lock, so dispatching belongs to one thread; Quit touches only the
// atomic flag and the pipe.
class PosixEndpoint : public WindowEndpoint {
 public:
  PosixEndpoint(std::string path, std::string className, WindowProc handler, UniqueFd listener,
                UniqueFd poller, UniqueFd wakeRead, UniqueFd wakeWrite, uid_t acceptedUid)
      : path_(std::move(path)),
        className_(std::move(className)),
        handler_(std::move(handler)),
        listener_(std::move(listener)),
        poller_(std::move(poller)),
        wakeRead_(std::move(wakeRead)),
        wakeWrite_(std::move(wakeWrite)),
        acceptedUid_(acceptedUid),
        owner_(std::this_thread::get_id()) {
    std::lock_guard<std::mutex> lock(localMutex);
    localEndpoints[path_] = this;
  }

  ~PosixEndpoint() override {
    {
      // Leaves the map before the members are destroyed, so that a lookup no longer finds an
      // endpoint that is going away.
      std::lock_guard<std::mutex> lock(localMutex);
      localEndpoints.erase(path_);
    }
    ::unlink(path_.c_str());
  }

  WindowHandle Handle() const override { return WindowHandle(path_); }
  const std::string& ClassName() const override { return className_; }
  // The poll set of the listener and of every connection still arriving: it
  // is readable whenever one of them is.
  int Fd() const override { return poller_.Get(); }

  // Returns the number of handlers run, which is 0 when only parts of frames have come in; those
  // stay in arriving_ for the next call.
  int DispatchPending() override {
    AcceptWaiting();
    int handled = 0;
    // A handler may run a nested event loop that dispatches this endpoint
    // again, so no position in the list is kept across a handler call.
    while (std::optional<Arrived> message = TakeArrived()) {
      if (Deliver(*message)) ++handled;
    }
    return handled;
  }

  int WaitAndDispatch(int timeoutMs) override {
    // A negative timeout becomes -1, meaning no deadline. A timeout of 0 still polls once and
    // makes one dispatch pass.
    int64_t deadline = timeoutMs < 0 ? -1 : NowMs() + timeoutMs;
    while (true) {
      // Wake up for the earliest connection deadline too, to let it go.
      int64_t until = deadline;
      // Takes the earlier of the caller's deadline and those of the connections. Without a
      // caller's deadline, a connection that expires at 9000 makes the poll at 8500 wait 500 ms,
      // and the dispatch after it drops that connection.
      for (const Arriving& c : arriving_)
        if (until < 0 || c.Deadline < until) until = c.Deadline;
      pollfd fds[2] = {{poller_.Get(), POLLIN, 0}, {wakeRead_.Get(), POLLIN, 0}};
      int timeout = until < 0 ? -1 : static_cast<int>(std::max<int64_t>(0, until - NowMs()));
      int n = ::poll(fds, 2, timeout);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return 0;
      if (fds[1].revents) {
        char drain[64];
        // The pipe does not block, so this loop ends once it is empty. A byte left behind would
        // make every later poll return at once.
        while (::read(wakeRead_.Get(), drain, sizeof drain) > 0) {
        }
        // Leaves before dispatching, so frames that have already arrived stay unhandled until
        // someone dispatches again.
        if (quit_) return 0;
      }
      int handled = DispatchPending();
      // A wake-up may bring only part of a frame or drop a connection; then nothing was handled
      // and the wait goes on until the deadline.
      if (handled > 0 || (deadline >= 0 && NowMs() >= deadline)) return handled;
    }
  }

  void Run() override {
    // Cleared here so that the endpoint can run again after an earlier Quit.
    quit_ = false;
    while (!quit_) WaitAndDispatch(-1);
  }

  void Quit() override {
    // The flag is set before the byte is written, so a loop woken by the byte finds it set. A
    // failed write to a full pipe loses nothing, because a full pipe is already readable and wakes
    // the poll.
    quit_ = true;
    char c = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeWrite_.Get(), &c, 1);
  }

  bool OwnedByThisThread() const { return owner_ == std::this_thread::get_id(); }

  // Runs the handler on the caller's own stack with lParam as given, so for WM_COPYDATA it sees
  // the sender's structure itself and not a copy.
  LRESULT CallHandler(const WindowMessage& message) { return handler_(message); }

 private:
  // A connection whose frame is still coming in; read without blocking.
  struct Arriving {
    UniqueFd Connection;
    // Set once on accepting and not extended by progress, so a sender that trickles bytes cannot
    // keep its place.
    int64_t Deadline = 0;
    std::vector<uint8_t> Bytes;
    // Empty until the header bytes are complete and decoded; ReadSome tells by it which part of
    // the frame it is reading.
    std::optional<RequestHeader> Header;
  };
  // A whole frame, taken off the list before its handler runs.
  struct Arrived {
    UniqueFd Connection;
    RequestHeader Header;
    std::vector<uint8_t> Data;
  };

  void AcceptWaiting() {
    while (true) {
      UniqueFd connection(
          ::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
      if (!connection) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        break;  // EAGAIN: nothing more waits
      }
      uid_t uid = 0;
      // Leaving this pass destroys `connection`, which closes it; a peer of another user is
      // dropped before any of its bytes are read.
      if (!PeerUid(connection.Get(), uid) || uid != acceptedUid_) continue;
      // Many peers that never send must not hold descriptors without end.
      if (arriving_.size() >= kMaxArriving) arriving_.erase(arriving_.begin());
      // Makes Fd readable when more of this frame arrives. Closing the descriptor takes it out of
      // the poll set, so the places that drop a connection do not remove it by hand.
      epoll_event event{};
      event.events = EPOLLIN;
      event.data.fd = connection.Get();
      if (::epoll_ctl(poller_.Get(), EPOLL_CTL_ADD, connection.Get(), &event) != 0) continue;
      arriving_.push_back({std::move(connection), NowMs() + kReceiveTimeoutMs, {}, {}});
    }
  }

  // Reads what each arriving connection has, drops the ones that ended, sent
  // something invalid or ran out of time, and returns the first whole frame.
  std::optional<Arrived> TakeArrived() {
    const int64_t now = NowMs();
    // The index moves on only past an entry that stays: erasing moves the next entry into slot i,
    // and stepping as well would skip it.
    for (size_t i = 0; i < arriving_.size();) {
      switch (ReadSome(arriving_[i])) {
        case Progress::kWhole: {
          Arriving& c = arriving_[i];
          // Takes the connection and the data out before the erase, after which `c` no longer
          // refers to this entry. The header bytes are left off, so Data holds the payload alone.
          Arrived whole{std::move(c.Connection), *c.Header,
                        std::vector<uint8_t>(c.Bytes.begin() + kRequestHeaderSize, c.Bytes.end())};
          arriving_.erase(arriving_.begin() + static_cast<std::ptrdiff_t>(i));
          return whole;
        }
        case Progress::kWaiting:
          // Tested only after reading, so a frame whose last bytes are already here is delivered
          // even when its time has run out.
          if (arriving_[i].Deadline > now) {
            ++i;
            break;
          }
          [[fallthrough]];
        case Progress::kDropped:
          arriving_.erase(arriving_.begin() + static_cast<std::ptrdiff_t>(i));
          break;
      }
    }
    return std::nullopt;
  }

  enum class Progress { kWaiting, kWhole, kDropped };

  Progress ReadSome(Arriving& c) {
    while (true) {
      // First the header alone, then the header and its data. When DataLength is 0 the next pass
      // finds the size reached and reports the frame without another recv. Below the check the
      // missing part is therefore at least one byte, so a recv result of 0 can only mean that the
      // peer ended.
      size_t want = c.Header ? kRequestHeaderSize + c.Header->DataLength : kRequestHeaderSize;
      if (c.Bytes.size() == want) {
        if (c.Header) return Progress::kWhole;
        c.Header = DecodeRequestHeader(std::span<const uint8_t>(c.Bytes.data(), want));
        if (!c.Header) return Progress::kDropped;
        continue;
      }
      // The buffer grows with what arrives, not with what the header claims.
      size_t done = c.Bytes.size();
      // With 150000 bytes missing and each read filled, the chunks are 65536, 65536 and 18928
      // bytes.
      size_t chunk = std::min<size_t>(want - done, 65536);
      c.Bytes.resize(done + chunk);
      ssize_t n = ::recv(c.Connection.Get(), c.Bytes.data() + done, chunk, 0);
      // Cuts the buffer back to what was received; on an error or an end it returns to `done`, so
      // the size always counts real bytes.
      c.Bytes.resize(done + static_cast<size_t>(std::max<ssize_t>(n, 0)));
      if (n > 0) continue;
      if (n == 0) return Progress::kDropped;  // ended before a whole frame
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK ? Progress::kWaiting : Progress::kDropped;
    }
  }

  // Runs the handler on a whole frame and replies to a sent message without
  // waiting on the peer (the reply fits the socket buffer of a fresh connection).
  bool Deliver(Arrived& frame) {
    WindowMessage message{Handle(), frame.Header.Msg, frame.Header.wParam, frame.Header.lParam};
    COPYDATASTRUCT copy;
    if (message.Msg == WM_COPYDATA) {
      // The sender's address was not sent, so the structure is rebuilt here around the received
      // bytes. It lives on this stack frame and in frame.Data: a handler that needs the data later
      // must copy it before it returns.
      copy.dwData = static_cast<uintptr_t>(frame.Header.DwData);
      copy.cbData = frame.Header.DataLength;
      copy.lpData = frame.Data.data();
      message.lParam = reinterpret_cast<LPARAM>(&copy);
    }
    LRESULT result = handler_(message);
    // Only a sent message has someone waiting for the result; for a posted one it is discarded. A
    // reply that cannot be written is dropped, as the handler has already run.
    if (frame.Header.Kind == kFrameKindSend) {
      auto reply = EncodeReply(result);
      WriteExact(frame.Connection.Get(), reply.data(), reply.size(), NowMs());
    }
    return true;
  }

  static constexpr size_t kMaxArriving = 64;

  // The published path, which serves as the handle's id, as the key in localEndpoints and as the
  // file the destructor removes.
  std::string path_;
  std::string className_;
  WindowProc handler_;
  UniqueFd listener_;
  UniqueFd poller_;
  UniqueFd wakeRead_;
  UniqueFd wakeWrite_;
  uid_t acceptedUid_;
  // The thread that created the endpoint. Only sends from this thread call the handler directly;
  // other threads of the process go through the socket, so the handler runs where the endpoint is
  // dispatched.
  std::thread::id owner_;
  // Atomic because Quit may come from another thread than the one in Run.
  std::atomic<bool> quit_{false};
  std::vector<Arriving> arriving_;
};

// The request frame of a message; empty when its data cannot be sent.
std::vector<uint8_t> BuildFrame(uint8_t kind, UINT msg, WPARAM wParam, LPARAM lParam) {
  RequestHeader header{kind, msg, wParam, lParam, 0, 0};
  const void* data = nullptr;
  if (msg == WM_COPYDATA) {
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // A null structure, too many bytes, or a byte count without a pointer gives the empty frame
    // that callers take as failure. No bytes with a null pointer is allowed and sends just the
    // header.
    if (!copy || copy->cbData > kMaxCopyDataBytes || (copy->cbData && !copy->lpData)) return {};
    header.lParam = 0;  // an address means nothing to the receiver
    header.DwData = copy->dwData;
    header.DataLength = copy->cbData;
    data = copy->lpData;
  }
  auto head = EncodeRequestHeader(header);
  std::vector<uint8_t> frame(head.begin(), head.end());
  if (header.DataLength) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    frame.insert(frame.end(), bytes, bytes + header.DataLength);
  }
  return frame;
}

// Whether the window's receiver is one of this user's processes.
bool PeerIsOurs(int fd) {
  uid_t uid = 0;
  return PeerUid(fd, uid) && uid == ::geteuid();
}

}  // namespace

std::string PosixWindowMessages::Directory() const {
  return directory_.empty() ? RuntimeDir() : directory_;
}

// Turns the EOSError of OpenEndpoint into a reported failure and a null result, so callers must
// test the pointer.
std::unique_ptr<WindowEndpoint> PosixWindowMessages::OpenWindow(const std::string& className,
                                                                WindowProc handler) {
  try {
    return OpenEndpoint(className, std::move(handler));
  } catch (const EOSError& e) {
    ReportFailure(e.what());
    return nullptr;
  }
}

// Binds and listens under a temporary name, renames the socket to its final name, then adds the
// wake-up pipe and the poll set before handing everything to a PosixEndpoint. Until that object
// exists no destructor removes the socket file, so each failing step after the bind unlinks the
// name in use at that point.
std::unique_ptr<WindowEndpoint> PosixWindowMessages::OpenEndpoint(const std::string& className,
                                                                  WindowProc handler) {
  if (className.empty()) throw EOSError(std::string(kWindowWithoutClassName), EINVAL);
  std::string dir = Directory();
  unsigned n = ++endpointCounter;
  std::string suffix =
      EncodeRuntimeName(className) + "." + std::to_string(::getpid()) + "." + std::to_string(n);
  std::string path = dir + "/w." + suffix;
  // Both names share the suffix, but ParseEndpointFile accepts only the prefix "w.", so a finder
  // passes over the temporary one.
  std::string temp = dir + "/t." + suffix;
  sockaddr_un address;
  // Both paths must fit, and the temporary one must be filled in last: `address` is then the one
  // that bind uses.
  if (!FillAddress(path, address) || !FillAddress(temp, address)) {
    throw EOSError(base::FormatText(kEndpointPathTooLong, {path}), ENAMETOOLONG);
  }
  UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!listener) ThrowErrno("Cannot create window endpoint socket");
  ::unlink(temp.c_str());
  if (::bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ThrowErrno("Cannot bind window endpoint '" + temp + "'");
  }
  ::chmod(temp.c_str(), 0600);
  if (::listen(listener.Get(), 128) != 0) {
    // Saved first, because unlink may change errno and the exception would then carry the wrong
    // reason.
    int code = errno;
    ::unlink(temp.c_str());
    ThrowErrno("Cannot listen on window endpoint '" + temp + "'", code);
  }
  // Appear under the final name only once listening, so that a finder never
  // mistakes a half-open endpoint for one left by a dead process.
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int code = errno;
    ::unlink(temp.c_str());
    ThrowErrno("Cannot publish window endpoint '" + path + "'", code);
  }
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    int code = errno;
    ::unlink(path.c_str());
    ThrowErrno("Cannot create window endpoint wake-up pipe", code);
  }
  // Owned before the next step that can throw, so both pipe ends are closed on every way out.
  UniqueFd wakeRead(pipeFds[0]), wakeWrite(pipeFds[1]);
  UniqueFd poller(::epoll_create1(EPOLL_CLOEXEC));
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = listener.Get();
  if (!poller || ::epoll_ctl(poller.Get(), EPOLL_CTL_ADD, listener.Get(), &event) != 0) {
    int code = errno;
    ::unlink(path.c_str());
    ThrowErrno("Cannot create window endpoint poll set", code);
  }
  uid_t uid = acceptedUidSet_ ? acceptedUid_ : ::geteuid();
  return std::make_unique<PosixEndpoint>(path, className, std::move(handler), std::move(listener),
                                         std::move(poller), std::move(wakeRead),
                                         std::move(wakeWrite), uid);
}

// Lists the endpoint files of the wanted class and returns the newest one that answers, or an
// empty handle. As a side effect it deletes the files of endpoints on which nobody listens any
// more.
WindowHandle PosixWindowMessages::FindWindowA(const std::string& className) {
  std::string dir;
  try {
    dir = Directory();
  } catch (const EOSError& e) {
    // No usable folder holds no window anyone could trust.
    ReportFailure(e.what());
    return WindowHandle();
  }
  std::string wanted = LowerAscii(className);
  struct Candidate {
    std::string path;
    timespec created;
  };
  std::vector<Candidate> candidates;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* entry = ::readdir(d)) {
      EndpointName name;
      if (!ParseEndpointFile(entry->d_name, name)) continue;
      if (LowerAscii(name.ClassName) != wanted) continue;
      std::string path = dir + "/" + entry->d_name;
      struct stat st {};
      // lstat does not follow links, so a symbolic link to a socket is not taken for an endpoint.
      if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
      candidates.push_back({path, st.st_mtim});
    }
    ::closedir(d);
  }
  // Newest first; with equal times the greater path wins, so that repeated searches choose the
  // same window whatever order readdir gives.
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.created.tv_sec != b.created.tv_sec) return a.created.tv_sec > b.created.tv_sec;
    if (a.created.tv_nsec != b.created.tv_nsec) return a.created.tv_nsec > b.created.tv_nsec;
    return a.path > b.path;
  });
  for (const Candidate& candidate : candidates) {
    {
      std::lock_guard<std::mutex> lock(localMutex);
      // A window of this process is known to be open, and probing it would only queue an empty
      // connection for it to accept and drop.
      if (localEndpoints.count(candidate.path)) return WindowHandle(candidate.path);
    }
    UniqueFd probe;
    // The probe sends nothing. Its receiver sees the connection end before a whole frame and drops
    // it without calling the handler.
    ConnectResult result = Connect(candidate.path, NowMs() + 200, probe);
    if (result == ConnectResult::Connected || result == ConnectResult::Failed) {
      // Failed here means a full backlog: alive, only busy.
      if (result == ConnectResult::Connected && !PeerIsOurs(probe.Get())) continue;
      return WindowHandle(candidate.path);
    }
    // Nobody listens: the endpoint of a process that died.
    ::unlink(candidate.path.c_str());
  }
  return WindowHandle();
}

// Reads the class from the file name and checks only that the socket file is still there. It does
// not connect, so the name of a dead process's leftover endpoint is returned too.
std::string PosixWindowMessages::GetClassNameA(const WindowHandle& window) {
  if (!window) return "";
  EndpointName name;
  if (!ParseEndpointFile(BaseName(window.Id()), name)) return "";
  struct stat st {};
  if (::lstat(window.Id().c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return "";
  return name.ClassName;
}

// A failed or timed-out send returns 0, which looks the same as a handler that returned 0;
// SendMessageTimeoutA tells them apart.
LRESULT PosixWindowMessages::SendMessageA(const WindowHandle& window, UINT msg, WPARAM wParam,
                                          LPARAM lParam) {
  LRESULT result = 0;
  SendMessageTimeoutA(window, msg, wParam, lParam, sendTimeoutMs_, &result);
  return result;
}

bool PosixWindowMessages::SendMessageTimeoutA(const WindowHandle& window, UINT msg, WPARAM wParam,
                                              LPARAM lParam, int timeoutMs, LRESULT* result) {
  // Set before the first return, so the caller reads 0 after any failure.
  if (result) *result = 0;
  if (!window) return false;
  PosixEndpoint* local = nullptr;
  {
    // The lock covers only the lookup. The handler may itself send, find or open windows, which
    // takes this non-recursive mutex again and would deadlock if it were still held.
    std::lock_guard<std::mutex> lock(localMutex);
    auto it = localEndpoints.find(window.Id());
    if (it != localEndpoints.end() && it->second->OwnedByThisThread()) local = it->second;
  }
  if (local) {
    WindowMessage message{window, msg, wParam, lParam};
    LRESULT answer = local->CallHandler(message);
    if (result) *result = answer;
    return true;
  }
  std::vector<uint8_t> frame = BuildFrame(kFrameKindSend, msg, wParam, lParam);
  if (frame.empty()) return false;
  // One deadline covers connecting, writing and waiting for the reply: of 1000 ms, a connect that
  // takes 300 leaves 700 for the rest. A negative timeout counts as 0.
  int64_t deadline = NowMs() + std::max(timeoutMs, 0);
  UniqueFd fd;
  if (Connect(window.Id(), deadline, fd) != ConnectResult::Connected) return false;
  if (!PeerIsOurs(fd.Get())) return false;
  if (!WriteExact(fd.Get(), frame.data(), frame.size(), deadline)) return false;
  uint8_t reply[kReplySize];
  // The time the handler takes counts here too. A time-out does not call the message back, so the
  // receiver may still handle it after this returns false.
  if (!ReadExact(fd.Get(), reply, sizeof reply, deadline)) return false;
  std::optional<LRESULT> answer = DecodeReply(reply);
  if (!answer) return false;
  if (result) *result = *answer;
  return true;
}

bool PosixWindowMessages::PostMessageA(const WindowHandle& window, UINT msg, WPARAM wParam,
                                       LPARAM lParam) {
  // Posted data could not outlive the sender's buffer, so WM_COPYDATA is
  // send-only.
  if (!window || msg == WM_COPYDATA) return false;
  std::vector<uint8_t> frame = BuildFrame(kFrameKindPost, msg, wParam, lParam);
  int64_t deadline = NowMs() + sendTimeoutMs_;
  UniqueFd fd;
  if (Connect(window.Id(), deadline, fd) != ConnectResult::Connected) return false;
  if (!PeerIsOurs(fd.Get())) return false;
  // True means that the frame was handed to the socket, not that a handler has run; the receiver
  // sends no reply to a posted frame.
  return WriteExact(fd.Get(), frame.data(), frame.size(), deadline);
}

// Returns 0 for an empty name and, after reporting it, for a table that cannot be used.
UINT PosixWindowMessages::RegisterWindowMessageA(const std::string& name) {
  if (name.empty()) return 0;
  try {
    return RegisterMessage(name);
  } catch (const EOSError& e) {
    ReportFailure(e.what());
    return 0;
  }
}

// Gives each name one number that all processes sharing the folder agree on: it looks the name up
// in a common text file and, if it is absent, appends it with the next free number.
UINT PosixWindowMessages::RegisterMessage(const std::string& name) {
  std::string path = Directory() + "/messages";
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
  if (!fd) ThrowErrno("Cannot open the registered message table '" + path + "'");
  // Held until fd is closed on return, so that reading and appending are one step; otherwise two
  // processes could give the same number to different names.
  while (::flock(fd.Get(), LOCK_EX) != 0) {
    if (errno != EINTR) ThrowErrno("Cannot lock the registered message table '" + path + "'");
  }
  std::string text;
  char buffer[4096];
  ssize_t n;
  // Reads at the offset already collected, so each pass continues where the last one ended.
  while ((n = ::pread(fd.Get(), buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0) {
    text.append(buffer, static_cast<size_t>(n));
  }
  if (n < 0) ThrowErrno("Cannot read the registered message table '" + path + "'");
  // One "<hex number> <encoded lower-case name>" line per registered name.
  std::string wanted = EncodeRuntimeName(LowerAscii(name));
  // One below the range, so that an empty table hands out kFirstRegisteredMessage itself.
  UINT highest = kFirstRegisteredMessage - 1;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) break;  // a torn last line is ignored
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    unsigned long number = std::strtoul(line.substr(0, space).c_str(), nullptr, 16);
    // Lines with a number outside the range, including those where strtoul finds no digits and
    // gives 0, take no part in the search or in the maximum.
    if (number < kFirstRegisteredMessage || number > kLastRegisteredMessage) continue;
    if (line.substr(space + 1) == wanted) return static_cast<UINT>(number);
    highest = std::max<UINT>(highest, static_cast<UINT>(number));
  }
  if (highest >= kLastRegisteredMessage) {
    throw EOSError(base::FormatText(kMessageTableFull, {path}), ENOSPC);
  }
  UINT number = highest + 1;
  char head[16];
  std::snprintf(head, sizeof head, "%04x ", number);
  // When the loop stopped at an unfinished last line, pos is still before the end of the text; the
  // leading newline closes that line, so the new entry starts on its own.
  std::string line = (pos < text.size() ? "\n" : "") + std::string(head) + wanted + "\n";
  if (::write(fd.Get(), line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    ThrowErrno("Cannot write the registered message table '" + path + "'");
  }
  return number;
}

WindowMessages& DefaultWindowMessages() {
  static PosixWindowMessages messages;
  return messages;
}

}  // namespace platform
