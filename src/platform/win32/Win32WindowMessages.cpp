// The Win32 backend of the window messages: real windows of the system. An endpoint is a
// message-only window of a window class of its name, made on the thread that opens it, whose
// messages that thread dispatches (DispatchPending, WaitAndDispatch, Run). Finding looks at
// top-level windows first, then at message-only ones; WM_COPYDATA is carried across processes
// by the system; registered message numbers are the system's own.
#include <algorithm>
#include <atomic>
#include <exception>
#include <utility>

#include "platform/FailureReport.h"
#include "platform/FileSystem.h"
#include "platform/WindowMessages.h"

namespace platform {
namespace {
// The system's headers spell these as macros; they get names here before the macros exist.
constexpr UINT kCopyData = WM_COPYDATA;
constexpr UINT kClose = WM_CLOSE;
constexpr UINT kUser = WM_USER;
}  // namespace
}  // namespace platform

#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Services.h"

namespace platform {
namespace {

// How long a sender waits for the receiver's reply.
constexpr int kSendTimeoutMs = 10000;

std::string HandleId(HWND window) {
  return std::to_string(reinterpret_cast<uintptr_t>(window));
}

HWND WindowOf(const WindowHandle& handle) {
  if (!handle) return nullptr;
  try {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::stoull(handle.Id())));
  } catch (const std::exception&) {
    return nullptr;
  }
}

[[noreturn]] void RaiseLastError(const std::string& what, const std::string& name) {
  const DWORD code = GetLastError();
  throw EOSError(what + " \"" + name + "\": " + win32::ErrorText(code), static_cast<int>(code));
}

void ReportLastError(const std::string& what, const std::string& name) {
  ReportFailure(what + " \"" + name + "\": " + win32::ErrorText(GetLastError()));
}

class Win32Endpoint final : public WindowEndpoint {
 public:
  Win32Endpoint(std::string className, WindowProc handler)
      : className_(std::move(className)), handler_(std::move(handler)) {
    const std::wstring wide = win32::Widen(className_);
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = &Win32Endpoint::Procedure;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.lpszClassName = wide.c_str();
    if (!RegisterClassExW(&cls) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
      RaiseLastError("Cannot register window class", className_);
    window_ = CreateWindowExW(0, wide.c_str(), wide.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    if (window_ == nullptr) RaiseLastError("Cannot open window", className_);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~Win32Endpoint() override {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }

  WindowHandle Handle() const override { return WindowHandle(HandleId(window_)); }
  const std::string& ClassName() const override { return className_; }
  int Fd() const override { return -1; }

  int DispatchPending() override {
    const int before = handled_;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      RethrowFromHandler();
    }
    RethrowFromHandler();  // a sent message handled inside PeekMessageW
    return handled_ - before;
  }

  int WaitAndDispatch(int timeoutMs) override {
    const int handled = DispatchPending();
    if (handled > 0 || timeoutMs == 0) return handled;
    MsgWaitForMultipleObjectsEx(0, nullptr,
                                timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs),
                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    return DispatchPending();
  }

  void Run() override {
    quit_ = false;
    while (!quit_) WaitAndDispatch(-1);
  }

  void Quit() override {
    quit_ = true;
    PostMessageW(window_, kWake, 0, 0);  // wakes a Run waiting on another thread
  }

 private:
  // Wakes the dispatching thread; never handed to the handler.
  static constexpr UINT kWake = WM_APP + 0x3FFF;

  static LRESULT CALLBACK Procedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Win32Endpoint*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (msg == kWake) return 0;
    // The handler sees what endpoints send each other; the system's own traffic with the
    // window (creation, sizing, destruction) stays with the system.
    const bool ours = msg == 0 || msg == kClose || msg == kCopyData || msg >= kUser;
    if (self == nullptr || !ours) return DefWindowProcW(window, msg, wParam, lParam);
    return self->Deliver(msg, wParam, lParam);
  }

  LRESULT Deliver(UINT msg, WPARAM wParam, LPARAM lParam) {
    COPYDATASTRUCT copy;
    WindowMessage message{Handle(), msg, static_cast<platform::WPARAM>(wParam),
                          static_cast<platform::LPARAM>(lParam)};
    if (msg == kCopyData) {
      const auto* system = reinterpret_cast<const ::COPYDATASTRUCT*>(lParam);
      copy.dwData = system->dwData;
      copy.cbData = system->cbData;
      copy.lpData = system->lpData;
      message.lParam = reinterpret_cast<platform::LPARAM>(&copy);
    }
    ++handled_;
    try {
      return static_cast<LRESULT>(handler_(message));
    } catch (...) {
      // Exceptions do not cross the system's frames: kept, and raised again by the
      // dispatching call once the system has returned.
      error_ = std::current_exception();
      return 0;
    }
  }

  void RethrowFromHandler() {
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  }

  std::string className_;
  WindowProc handler_;
  HWND window_ = nullptr;
  int handled_ = 0;
  std::atomic<bool> quit_{false};
  std::exception_ptr error_;
};

class Win32Messages final : public WindowMessages {
 public:
  std::unique_ptr<WindowEndpoint> OpenWindow(const std::string& className,
                                             WindowProc handler) override {
    try {
      return std::make_unique<Win32Endpoint>(className, std::move(handler));
    } catch (const EOSError& e) {
      ReportFailure(e.what());
      return nullptr;
    }
  }

  WindowHandle FindWindowA(const std::string& className) override {
    const std::wstring wide = win32::Widen(className);
    HWND window = FindWindowW(wide.c_str(), nullptr);
    if (window == nullptr) window = FindWindowExW(HWND_MESSAGE, nullptr, wide.c_str(), nullptr);
    return window == nullptr ? WindowHandle() : WindowHandle(HandleId(window));
  }

  std::string GetClassNameA(const WindowHandle& handle) override {
    HWND window = WindowOf(handle);
    if (window == nullptr || !IsWindow(window)) return "";
    wchar_t name[257];
    const int n = GetClassNameW(window, name, 257);
    return n > 0 ? win32::Narrow(std::wstring_view(name, static_cast<size_t>(n))) : "";
  }

  platform::LRESULT SendMessageA(const WindowHandle& handle, UINT msg, platform::WPARAM wParam,
                                 platform::LPARAM lParam) override {
    platform::LRESULT result = 0;
    SendMessageTimeoutA(handle, msg, wParam, lParam, kSendTimeoutMs, &result);
    return result;
  }

  bool SendMessageTimeoutA(const WindowHandle& handle, UINT msg, platform::WPARAM wParam,
                           platform::LPARAM lParam, int timeoutMs,
                           platform::LRESULT* reply) override {
    if (reply != nullptr) *reply = 0;
    HWND window = WindowOf(handle);
    if (window == nullptr || !IsWindow(window)) return false;
    ::COPYDATASTRUCT copy{};
    ::LPARAM systemParam = static_cast<::LPARAM>(lParam);
    if (msg == kCopyData) {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (data == nullptr) return false;
      copy.dwData = data->dwData;
      copy.cbData = data->cbData;
      copy.lpData = const_cast<void*>(data->lpData);
      systemParam = reinterpret_cast<::LPARAM>(&copy);
    }
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, msg, static_cast<::WPARAM>(wParam), systemParam,
                             SMTO_ABORTIFHUNG, static_cast<UINT>(std::max(timeoutMs, 0)), &result))
      return false;
    if (reply != nullptr) *reply = static_cast<platform::LRESULT>(result);
    return true;
  }

  bool PostMessageA(const WindowHandle& handle, UINT msg, platform::WPARAM wParam,
                    platform::LPARAM lParam) override {
    HWND window = WindowOf(handle);
    if (window == nullptr || msg == kCopyData || !IsWindow(window)) return false;
    return PostMessageW(window, msg, static_cast<::WPARAM>(wParam), static_cast<::LPARAM>(lParam));
  }

  UINT RegisterWindowMessageA(const std::string& name) override {
    if (name.empty()) return 0;
    const UINT number = RegisterWindowMessageW(win32::Widen(name).c_str());
    if (number == 0) ReportLastError("Cannot register window message", name);
    return number;
  }
};

}  // namespace

WindowMessages& Win32WindowMessages() {
  static Win32Messages messages;
  return messages;
}

}  // namespace platform
