// A process starter that starts nothing, for tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ProcessStart.h"

namespace platform {

// Records command lines instead of starting them, for tests; `onStart`, when
// set, runs for each one (and gives the result).
class RecordingProcessStarter : public ProcessStarter {
 public:
  bool WinExec(const std::string& commandLine, int showCmd) override;

  std::vector<std::string> CommandLines;
  std::vector<int> ShowCommands;
  std::function<bool(const std::string&)> OnStart;
};

}  // namespace platform
