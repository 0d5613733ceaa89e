// The platform services of one process, in one object: made once where the process starts
// (the program's main, the module's start-up) and handed to the components that need them, so
// that nothing reaches the operating system except through it. Tests make one from doubles.
// None of the services is owned; all outlive the object.
#pragma once

#include "platform/Clock.h"
#include "platform/Collation.h"
#include "platform/FileSystem.h"
#include "platform/Locale.h"
#include "platform/ModuleLoader.h"
#include "platform/NamedEvent.h"
#include "platform/ProcessStart.h"
#include "platform/Registry.h"
#include "platform/Timers.h"
#include "platform/WindowMessages.h"

namespace platform {

struct Services {
  platform::FileSystem& Files;
  platform::Registry& Registry;
  platform::WindowMessages& Messages;
  platform::NamedEvents& Events;
  platform::ProcessStarter& Processes;
  const platform::Collation& Collation;
  platform::Clock& Clock;
  platform::Timers& Timers;
  platform::ModuleLoader& Modules;
  const platform::Locale& Locale;
};

}  // namespace platform
