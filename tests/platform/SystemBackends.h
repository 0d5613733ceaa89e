// The system's own backends of the services that the contract tests run on every system (the
// POSIX ones on Linux, the Win32 ones on Windows), a per-test user whose endpoints and events
// are its own, and the test's second program.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

#include "platform/NamedEvent.h"
#include "platform/ProcessStart.h"
#include "platform/WindowMessages.h"

#ifdef _WIN32
#include "platform/win32/Win32Services.h"
#else
#include "platform/posix/PosixServices.h"
#endif

namespace testsupport {

inline platform::WindowMessages& SystemWindowMessages() {
#ifdef _WIN32
  return platform::Win32WindowMessages();
#else
  return platform::DefaultWindowMessages();
#endif
}

inline platform::NamedEvents& SystemNamedEvents() {
#ifdef _WIN32
  return platform::Win32NamedEvents();
#else
  return platform::DefaultNamedEvents();
#endif
}

inline platform::ProcessStarter& SystemProcessStarter() {
#ifdef _WIN32
  return platform::Win32ProcessStarter();
#else
  return platform::DefaultProcessStarter();
#endif
}

// A name no other test run uses, so that runs side by side keep apart on Windows, where the
// session's windows and events are shared by every process.
inline std::string UniqueName(const std::string& stem) {
  return stem + std::to_string(std::random_device{}());
}

// A fresh folder under the temporary folder; on POSIX it is also this process's runtime folder
// (and that of the programs it starts), so its endpoints and events are the test's own.
class ContractUser {
 public:
  ContractUser() : dir_(std::filesystem::temp_directory_path() / UniqueName("moviro-contract-")) {
    std::filesystem::create_directories(dir_ / "run");
#ifndef _WIN32
    std::filesystem::permissions(dir_ / "run", std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
#endif
  }
  ~ContractUser() {
#ifndef _WIN32
    ::unsetenv("XDG_RUNTIME_DIR");
#endif
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string operator/(const std::string& name) const {
    return (dir_ / name).string();
  }

 private:
  std::filesystem::path dir_;
};

// The command line that starts the helper program with `arguments`.
inline std::string HelperCommand(const std::string& arguments) {
  return std::string(MOVIRO_CONTRACT_HELPER) + " " + arguments;
}

// Polls `condition` every 10 ms until it holds or `limit` has passed.
inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace testsupport
