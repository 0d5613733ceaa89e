// The Win32 backend of the named events: the system's own (CreateEventW), in the session's
// namespace, so every process of the user's session that names the event gets the same one.
#include <cerrno>
#include <stdexcept>

#include "platform/NamedEvent.h"

namespace platform {
namespace {
// The system's headers spell their wait results as macros of the same names as WaitResult's
// members; the members get names here before those macros exist.
constexpr WaitResult kSignalled = WaitResult::WAIT_OBJECT_0;
constexpr WaitResult kTimedOut = WaitResult::WAIT_TIMEOUT;
}  // namespace
}  // namespace platform

#include "base/Text.h"
#include "platform/FailureReport.h"
#include "platform/FileSystem.h"
#include "platform/Messages.h"
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Services.h"

namespace platform {
namespace {

class Win32Event final : public NamedEvent {
 public:
  Win32Event(std::string name, HANDLE handle, bool existed)
      : name_(std::move(name)), handle_(handle), existed_(existed) {}
  ~Win32Event() override { Win32Event::CloseHandle(); }

  const std::string& Name() const override { return name_; }
  bool AlreadyExisted() const override { return existed_; }
  void SetEvent() override { ::SetEvent(Open()); }
  void ResetEvent() override { ::ResetEvent(Open()); }
  WaitResult WaitForSingleObject(int timeoutMs) override {
    HANDLE handle = Open();
    const DWORD r =
        ::WaitForSingleObject(handle, timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
    if (r == WAIT_OBJECT_0) return kSignalled;
    if (r == WAIT_TIMEOUT) return kTimedOut;
    const DWORD code = GetLastError();
    throw EOSError("Cannot wait for event \"" + name_ + "\": " + win32::ErrorText(code),
                   static_cast<int>(code));
  }
  void CloseHandle() override {
    if (handle_ != nullptr) ::CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  // The handle, or the error of a call on a closed one (the same on every system).
  HANDLE Open() const {
    if (handle_ == nullptr) throw EOSError(base::FormatText(kNamedEventClosed, {name_}), EBADF);
    return handle_;
  }

  std::string name_;
  HANDLE handle_;
  bool existed_;
};

class Win32Events final : public NamedEvents {
 public:
  std::unique_ptr<NamedEvent> CreateEventA(const std::string& name, bool manualReset,
                                           bool initialState) override {
    HANDLE h = CreateEventW(nullptr, manualReset ? TRUE : FALSE, initialState ? TRUE : FALSE,
                            win32::Widen(name).c_str());
    const DWORD code = GetLastError();
    if (h == nullptr) {
      ReportFailure("Cannot create event \"" + name + "\": " + win32::ErrorText(code));
      return nullptr;
    }
    return std::make_unique<Win32Event>(name, h, code == ERROR_ALREADY_EXISTS);
  }
};

}  // namespace

NamedEvents& Win32NamedEvents() {
  static Win32Events events;
  return events;
}

}  // namespace platform
