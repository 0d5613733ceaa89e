// Starts programs with posix_spawn: no shell, a new session, standard streams
// on /dev/null; a detached thread reaps each child so none is left a zombie.
#pragma once

#include "platform/ProcessStart.h"

namespace platform {

class PosixProcessStarter : public ProcessStarter {
 public:
  bool WinExec(const std::string& commandLine, int showCmd) override;
};

}  // namespace platform
