// The services of this process on Windows, and the backends one by one, each one object for
// the process. Only their own tests and the services object use the backends; everything else
// is handed the services object.
#pragma once

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Timers.h"

namespace platform {

struct Services;

// Declared only: their headers use names that the system's headers take as macros, and this
// header is included beside those.
class ModuleLoader;
class NamedEvents;
class ProcessStarter;
class WindowMessages;

// timers is the timer source of the process's event loop; it must outlive the result.
Services Win32Services(Timers& timers);

// The files of this system: CreateFileW with the sharing modes, LockFile on byte ranges.
FileSystem& Win32FileSystem();
// The system's windows and window messages.
WindowMessages& Win32WindowMessages();
// The system's named events, in the user's session.
NamedEvents& Win32NamedEvents();
// Starts programs with the system's WinExec.
ProcessStarter& Win32ProcessStarter();
// The module loader of this system.
ModuleLoader& SystemModuleLoader();
// The system clock.
Clock& Win32Clock();
// Timers for a process without an event loop: they can be started and stopped, but no tick
// ever runs.
Timers& IdleTimers();

// True when the process runs under Wine rather than on Windows itself (the tests use it to
// pass over the few places where Wine's system services differ from the real ones).
bool RunningUnderWine();

}  // namespace platform
