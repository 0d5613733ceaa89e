// The services of this process on a POSIX system: this user's files, registry, window
// endpoints, named events and program starts, the user's collation and the system clock.
#pragma once

#include "platform/Services.h"

namespace platform {

// timers is the timer source of the process's event loop (the window toolkit's in the module,
// none that ever fires in a program without one); it must outlive the result.
Services PosixServices(Timers& timers);

// The backends one by one, each one object for the process. Only the services object and
// the backends' own tests use them; everything else is handed the services object.

// The registry of this user, kept in the file that RegistryFilePath() names at
// the time of each call (so tests may point MOVIRO_REGISTRY elsewhere).
Registry& DefaultRegistry();
// The window messages of this user's runtime folder (RuntimeDir() at each call).
WindowMessages& DefaultWindowMessages();
// Events of this user's runtime folder (RuntimeDir() at each call).
NamedEvents& DefaultNamedEvents();
// Starts programs as processes of their own (own session, standard streams
// on /dev/null, reaped when they end).
ProcessStarter& DefaultProcessStarter();
// The files of this system.
FileSystem& PosixFileSystem();
// The module loader of this system.
ModuleLoader& SystemModuleLoader();
// The system clock.
Clock& PosixClock();

}  // namespace platform
