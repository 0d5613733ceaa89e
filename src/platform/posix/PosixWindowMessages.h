// Window messages over Unix-domain sockets in the user's runtime folder: one
// listening socket per endpoint, one connection per message, peers checked by
// their credentials. Thread-safe; each endpoint is dispatched by one thread.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/WindowMessages.h"

namespace platform {

class PosixWindowMessages : public WindowMessages {
 public:
  // Uses RuntimeDir() at each call.
  PosixWindowMessages() = default;
  // Uses `directory` (which must exist and be private to the user).
  explicit PosixWindowMessages(std::string directory) : directory_(std::move(directory)) {}

  std::unique_ptr<WindowEndpoint> OpenWindow(const std::string& className,
                                             WindowProc handler) override;
  WindowHandle FindWindowA(const std::string& className) override;
  std::string GetClassNameA(const WindowHandle& window) override;
  LRESULT SendMessageA(const WindowHandle& window, UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool SendMessageTimeoutA(const WindowHandle& window, UINT msg, WPARAM wParam, LPARAM lParam,
                           int timeoutMs, LRESULT* result) override;
  bool PostMessageA(const WindowHandle& window, UINT msg, WPARAM wParam, LPARAM lParam) override;
  UINT RegisterWindowMessageA(const std::string& name) override;

  // How long SendMessageA waits for a reply (default 10000 ms).
  void SetSendTimeout(int milliseconds) { sendTimeoutMs_ = milliseconds; }
  // The user id whose peers endpoints opened from now on accept (default:
  // this process's effective user). Tests use it to see refusals.
  void SetAcceptedPeerUid(uid_t uid) {
    acceptedUid_ = uid;
    acceptedUidSet_ = true;
  }

  std::string Directory() const;

 private:
  // The throwing forms behind OpenWindow and RegisterWindowMessageA.
  std::unique_ptr<WindowEndpoint> OpenEndpoint(const std::string& className, WindowProc handler);
  UINT RegisterMessage(const std::string& name);

  std::string directory_;
  int sendTimeoutMs_ = 10000;
  uid_t acceptedUid_ = 0;
  bool acceptedUidSet_ = false;
};

}  // namespace platform
