// Recording instead of starting.
#include "platform/doubles/RecordingProcessStarter.h"

namespace platform {

// Records the call before OnStart runs, so the callback already finds it in both lists; without
// OnStart, the start succeeds.
bool RecordingProcessStarter::WinExec(const std::string& commandLine, int showCmd) {
  CommandLines.push_back(commandLine);
  ShowCommands.push_back(showCmd);
  return OnStart ? OnStart(commandLine) : true;
}

}  // namespace platform
