// Window messages between processes of one user: endpoints ("windows") opened
// under a window class name, found by class, sent synchronous or posted
// asynchronous messages numbered like the operating system's, and registered
// message numbers shared by every process of the user.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_USER = 0x0400;
// Registered message numbers lie in this range.
constexpr UINT kFirstRegisteredMessage = 0xC000;
constexpr UINT kLastRegisteredMessage = 0xFFFF;

// The data of a WM_COPYDATA message. A sender passes its address as lParam;
// the receiver's handler gets lParam pointing at a copy whose lpData stays
// valid for the duration of the call.
struct COPYDATASTRUCT {
  uintptr_t dwData = 0;
  uint32_t cbData = 0;
  const void* lpData = nullptr;
};

// Names one endpoint; empty (false) when no window was found.
class WindowHandle {
 public:
  WindowHandle() = default;
  explicit WindowHandle(std::string id) : id_(std::move(id)) {}
  const std::string& Id() const { return id_; }
  explicit operator bool() const { return !id_.empty(); }
  bool operator==(const WindowHandle&) const = default;

 private:
  std::string id_;
};

struct WindowMessage {
  WindowHandle Window;  // the receiving endpoint
  UINT Msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;  // for WM_COPYDATA: a const COPYDATASTRUCT*

  // The WM_COPYDATA data, nullptr for other messages.
  const COPYDATASTRUCT* CopyData() const {
    return Msg == WM_COPYDATA ? reinterpret_cast<const COPYDATASTRUCT*>(lParam) : nullptr;
  }
};

// Handles one message and returns the reply (SendMessageA's result; ignored
// for posted messages). Runs on the thread that dispatches the endpoint; an
// exception it throws leaves the dispatching call (the sender then gets 0).
using WindowProc = std::function<LRESULT(const WindowMessage&)>;

// An open endpoint. Messages reach the handler only while its owner dispatches
// them: from its own event loop (watch Fd() for readability, then call
// DispatchPending) or from the blocking Run loop. Closed on destruction.
class WindowEndpoint {
 public:
  virtual ~WindowEndpoint() = default;

  virtual WindowHandle Handle() const = 0;
  virtual const std::string& ClassName() const = 0;

  // Readable when messages wait; -1 when the backend has none (call
  // DispatchPending after each operation instead).
  virtual int Fd() const = 0;
  // Hands every message that has arrived whole to the handler without
  // blocking (connections still arriving are read as far as they go and kept
  // until their own deadline); returns how many were handled.
  virtual int DispatchPending() = 0;
  // Waits up to timeoutMs (< 0: no limit) for messages and handles them;
  // returns how many were handled (0 on time-out).
  virtual int WaitAndDispatch(int timeoutMs) = 0;
  // Dispatches until Quit is called (from the handler or another thread).
  virtual void Run() = 0;
  virtual void Quit() = 0;
};

class WindowMessages {
 public:
  virtual ~WindowMessages() = default;

  // Opens an endpoint under `className` (case kept, compared without regard
  // to case). nullptr when it cannot be opened (the reason goes to
  // ReportFailure).
  virtual std::unique_ptr<WindowEndpoint> OpenWindow(const std::string& className,
                                                     WindowProc handler) = 0;

  // A live endpoint of the class (the most recently opened one), or an empty
  // handle (also when the endpoints cannot be looked at; the reason goes to
  // ReportFailure). Endpoints of processes that have died are ignored and removed.
  virtual WindowHandle FindWindowA(const std::string& className) = 0;
  // The class name of the window, "" when it is not (or no longer) open.
  virtual std::string GetClassNameA(const WindowHandle& window) = 0;

  // Delivers the message and waits for the receiver's reply; returns 0 when
  // the window is gone, refuses it, or does not reply within the send
  // time-out. For WM_COPYDATA lParam must point at a COPYDATASTRUCT.
  virtual LRESULT SendMessageA(const WindowHandle& window, UINT msg, WPARAM wParam,
                               LPARAM lParam) = 0;
  // The same with its own time-out; true when the reply arrived (stored in
  // *result, which may be null), false when the window is gone, refuses the
  // message or does not reply within timeoutMs (*result is then 0).
  virtual bool SendMessageTimeoutA(const WindowHandle& window, UINT msg, WPARAM wParam,
                                   LPARAM lParam, int timeoutMs, LRESULT* result) = 0;
  // Queues the message without waiting; false when the window is gone.
  // WM_COPYDATA cannot be posted (false).
  virtual bool PostMessageA(const WindowHandle& window, UINT msg, WPARAM wParam, LPARAM lParam) = 0;

  // The same number in kFirstRegisteredMessage..kLastRegisteredMessage for
  // the same name (compared without regard to case) in every process of the
  // user; 0 for an empty name, and 0 when the table is unusable (the reason
  // goes to ReportFailure).
  virtual UINT RegisterWindowMessageA(const std::string& name) = 0;
};

}  // namespace platform
