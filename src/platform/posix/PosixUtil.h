// Small helpers shared by the POSIX backends: errno errors and an owning file
// descriptor.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/FileSystem.h"

namespace platform {

// Turns errno values into EOSError and ties file descriptors to an owner. A UniqueFd holds one
// descriptor, or -1 for none; it can be moved but not copied, and closes what it holds on Reset or
// destruction. Release hands the descriptor over unclosed, so the caller must close it.
[[noreturn]] inline void ThrowErrno(const std::string& what, int code = errno) {
  throw EOSError(what + ": " + std::strerror(code), code);
}

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.fd_, -1));
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace platform
