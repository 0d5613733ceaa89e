// The controlling terminal, for programs that ask their user for a secret.
#pragma once

#include <string>

namespace platform {

// Shows prompt on the controlling terminal and reads one line with echo off
// (the line end is dropped). False when the process has no terminal.
bool ReadSecretFromTerminal(const std::string& prompt, std::string& secret);

}  // namespace platform
