// Named events inside one process, for tests; thread-safe. An optional hook
// runs on every wait, so a test can set the event "while" the caller waits.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/NamedEvent.h"

namespace platform {

class MemoryNamedEvents : public NamedEvents {
 public:
  std::unique_ptr<NamedEvent> CreateEventA(const std::string& name, bool manualReset,
                                           bool initialState) override;

  // Called with the event's name at the start of every wait.
  void OnWait(std::function<void(const std::string&)> hook) { onWait_ = std::move(hook); }

  // Whether an event of that name is open, and the log of created names.
  bool IsOpen(const std::string& name);
  std::vector<std::string> Created();
  // Sets the event when it is open (as another process would).
  void Signal(const std::string& name);

  struct State;

 private:
  std::mutex mutex_;
  std::map<std::string, std::weak_ptr<State>> events_;
  std::vector<std::string> created_;
  std::function<void(const std::string&)> onWait_;
};

}  // namespace platform
