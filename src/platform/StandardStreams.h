// The process's standard streams as the operating system sees them.
#pragma once

namespace platform {

// True when standard error goes to a terminal (progress output is then useful).
bool StandardErrorIsTerminal();

}  // namespace platform
