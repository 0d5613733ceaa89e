// The in-process window messages double.
#include "platform/doubles/MemoryWindowMessages.h"

#include <cstdio>
#include <deque>

#include "base/Text.h"
#include "platform/FileSystem.h"
#include "platform/Messages.h"

namespace platform {

// Keeps windows as entries in a map from id to endpoint, so finding, sending and posting are all
// lookups in open_. OpenWindow hands the endpoint to the caller and keeps a plain pointer, which
// the endpoint's destructor erases. Sending calls the handler inside the sender's own call, while
// posting fills the endpoint's queue until DispatchPending drains it. An id that is no longer in
// the map gives an empty or failed result instead of an error.
struct MemoryWindowMessages::Queued {
  UINT Msg;
  WPARAM wParam;
  LPARAM lParam;
};

class MemoryWindowMessages::Endpoint : public WindowEndpoint {
 public:
  Endpoint(MemoryWindowMessages* owner, std::string id, std::string className, WindowProc handler)
      : owner_(owner),
        id_(std::move(id)),
        className_(std::move(className)),
        handler_(std::move(handler)) {}
  ~Endpoint() override {
    // owner_ is null once the owner has been destroyed and has detached its endpoints, so an
    // endpoint that outlives it leaves the dead map alone.
    if (owner_) owner_->open_.erase(id_);
  }

  WindowHandle Handle() const override { return WindowHandle(id_); }
  const std::string& ClassName() const override { return className_; }
  int Fd() const override { return -1; }

  int DispatchPending() override {
    int handled = 0;
    // Messages that handlers post to this window meanwhile are handled in the same pass and
    // counted too.
    while (!queue_.empty()) {
      Queued next = queue_.front();
      // Removed before the call, so a handler that dispatches again does not get the same message
      // twice.
      queue_.pop_front();
      Call(next.Msg, next.wParam, next.lParam);
      ++handled;
    }
    return handled;
  }
  // Handles what is queued and returns at once; the timeout is ignored.
  int WaitAndDispatch(int) override { return DispatchPending(); }
  void Run() override {
    quit_ = false;
    while (!quit_ && !queue_.empty()) DispatchPending();
  }
  void Quit() override { quit_ = true; }

  LRESULT Call(UINT msg, WPARAM wParam, LPARAM lParam) {
    return handler_(WindowMessage{Handle(), msg, wParam, lParam});
  }
  void Post(UINT msg, WPARAM wParam, LPARAM lParam) { queue_.push_back({msg, wParam, lParam}); }
  void Detach() { owner_ = nullptr; }

 private:
  MemoryWindowMessages* owner_;
  std::string id_;
  std::string className_;
  WindowProc handler_;
  std::deque<Queued> queue_;
  bool quit_ = false;
};

namespace {

std::string Lower(const std::string& text) {
  return base::AsciiLowerCase(text);
}

}  // namespace

MemoryWindowMessages::~MemoryWindowMessages() {
  for (auto& entry : open_) entry.second->Detach();
}

std::unique_ptr<WindowEndpoint> MemoryWindowMessages::OpenWindow(const std::string& className,
                                                                 WindowProc handler) {
  if (className.empty()) throw EOSError(std::string(kWindowWithoutClassName), 22);
  // Zero-padded, so that the map orders ids by opening.
  char id[32];
  // Unpadded, "memory:10" would sort before "memory:9"; eight digits keep the order up to
  // 99999999.
  std::snprintf(id, sizeof id, "memory:%08d", nextId_++);
  auto endpoint = std::make_unique<Endpoint>(this, id, className, std::move(handler));
  open_[id] = endpoint.get();
  return endpoint;
}

WindowHandle MemoryWindowMessages::FindWindowA(const std::string& className) {
  ++findCount_;
  // The most recently opened one, as the real backend does.
  for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
    // ASCII case is ignored, so "MAIN" finds a window opened as "Main".
    if (Lower(it->second->ClassName()) == Lower(className)) return WindowHandle(it->first);
  }
  return WindowHandle();
}

std::string MemoryWindowMessages::GetClassNameA(const WindowHandle& window) {
  auto it = open_.find(window.Id());
  return it == open_.end() ? "" : it->second->ClassName();
}

LRESULT MemoryWindowMessages::SendMessageA(const WindowHandle& window, UINT msg, WPARAM wParam,
                                           LPARAM lParam) {
  auto it = open_.find(window.Id());
  return it == open_.end() ? 0 : it->second->Call(msg, wParam, lParam);
}

bool MemoryWindowMessages::SendMessageTimeoutA(const WindowHandle& window, UINT msg, WPARAM wParam,
                                               LPARAM lParam, int, LRESULT* result) {
  // Cleared first, so a caller that ignores a false return reads 0 and not a stale answer.
  if (result) *result = 0;
  auto it = open_.find(window.Id());
  if (it == open_.end()) return false;
  LRESULT answer = it->second->Call(msg, wParam, lParam);
  if (result) *result = answer;
  return true;
}

bool MemoryWindowMessages::PostMessageA(const WindowHandle& window, UINT msg, WPARAM wParam,
                                        LPARAM lParam) {
  auto it = open_.find(window.Id());
  // WM_COPYDATA carries a pointer that is valid only while the send lasts, so it cannot wait in a
  // queue.
  if (it == open_.end() || msg == WM_COPYDATA) return false;
  it->second->Post(msg, wParam, lParam);
  return true;
}

UINT MemoryWindowMessages::RegisterWindowMessageA(const std::string& name) {
  if (name.empty()) return 0;
  std::string lower = Lower(name);
  // The number is the base plus the name's position: registering "A", "B", "a" gives base, base +
  // 1, base. Entries must never be removed or reordered, or numbers already given out would
  // change.
  for (size_t i = 0; i < registered_.size(); ++i) {
    if (registered_[i] == lower) return kFirstRegisteredMessage + static_cast<UINT>(i);
  }
  registered_.push_back(lower);
  return kFirstRegisteredMessage + static_cast<UINT>(registered_.size() - 1);
}

}  // namespace platform
