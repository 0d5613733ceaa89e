// Starting programs with posix_spawn.
#include "platform/posix/PosixProcessStarter.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

extern char** environ;

namespace platform {

bool PosixProcessStarter::WinExec(const std::string& commandLine, int /*showCmd*/) {
  // There is no window state to pass on here; the started program decides.
  CommandLine resolved;
  const char* path = std::getenv("PATH");
  auto isProgram = [](const std::string& candidate) {
    struct stat st {};
    return ::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(candidate.c_str(), X_OK) == 0;
  };
  if (!ResolveCommandLine(commandLine, path ? path : "/usr/bin:/bin", isProgram, resolved)) {
    return false;
  }
  std::vector<char*> argv;
  argv.push_back(resolved.Program.data());
  for (std::string& arg : resolved.Arguments) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  ::posix_spawnattr_init(&attr);
  // Its own session: the program outlives the caller's terminal and group.
  ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
  sigset_t none;
  sigemptyset(&none);
  ::posix_spawnattr_setsigmask(&attr, &none);
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, resolved.Program.c_str(), &actions, &attr, argv.data(), environ);
  ::posix_spawnattr_destroy(&attr);
  ::posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  // Reap the child whenever it ends, so it is never left a zombie.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

ProcessStarter& DefaultProcessStarter() {
  static PosixProcessStarter starter;
  return starter;
}

}  // namespace platform
