// POSIX terminal access: /dev/tty with echo switched off while a secret is typed.
#include "platform/Terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

// Asks for a secret on the controlling terminal itself, so redirected standard streams do not
// matter: it writes the prompt, turns echo off, reads to the end of the line and restores the
// saved mode.
bool ReadSecretFromTerminal(const std::string& prompt, std::string& secret) {
  const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  (void)!::write(fd, prompt.data(), prompt.size());
  termios saved{};
  const bool haveMode = ::tcgetattr(fd, &saved) == 0;
  if (haveMode) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(fd, TCSAFLUSH, &quiet);
  }
  secret.clear();
  char c = 0;
  bool ok = false;
  while (::read(fd, &c, 1) == 1) {
    // An empty line succeeds with an empty secret; end of input before any byte fails.
    ok = true;
    if (c == '\n' || c == '\r') break;
    secret.push_back(c);
  }
  if (haveMode) ::tcsetattr(fd, TCSAFLUSH, &saved);
  (void)!::write(fd, "\n", 1);
  ::close(fd);
  return ok;
}

}  // namespace platform
