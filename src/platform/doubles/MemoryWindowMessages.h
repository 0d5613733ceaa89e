// Window messages inside one process, for tests: sent messages run the
// handler at once, posted ones wait until the endpoint is dispatched.
// Not thread-safe.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/WindowMessages.h"

namespace platform {

class MemoryWindowMessages : public WindowMessages {
 public:
  ~MemoryWindowMessages() override;

  std::unique_ptr<WindowEndpoint> OpenWindow(const std::string& className,
                                             WindowProc handler) override;
  WindowHandle FindWindowA(const std::string& className) override;
  std::string GetClassNameA(const WindowHandle& window) override;
  LRESULT SendMessageA(const WindowHandle& window, UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool SendMessageTimeoutA(const WindowHandle& window, UINT msg, WPARAM wParam, LPARAM lParam,
                           int timeoutMs, LRESULT* result) override;
  bool PostMessageA(const WindowHandle& window, UINT msg, WPARAM wParam, LPARAM lParam) override;
  UINT RegisterWindowMessageA(const std::string& name) override;

  // Count of FindWindowA calls, e.g. to see that a window is looked up anew.
  int FindCount() const { return findCount_; }

  struct Queued;
  class Endpoint;

 private:
  friend class Endpoint;
  std::map<std::string, Endpoint*> open_;  // id -> endpoint
  std::vector<std::string> registered_;    // lower-cased names, by number
  int nextId_ = 1;
  int findCount_ = 0;
};

}  // namespace platform
