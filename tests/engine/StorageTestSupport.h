// Helpers shared by the storage tests: a private temporary folder per test,
// file access through the platform layer and the message of a database error.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "EngineServicesEnvironment.h"

namespace storage_test {

class TempDir {
 public:
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/moviro-storage-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr) std::abort();
    path_ = buf.data();
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct CommandResult {
  int status;          // the exit status, -1 when the command did not exit
  std::string output;  // what it printed
};

// Runs a shell command line to its end.
inline CommandResult RunCommand(const std::string& command) {
  CommandResult r{-1, ""};
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return r;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) r.output.append(buf, n);
  const int status = ::pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

inline std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace storage_test

#include <functional>

#include "engine/DatabaseError.h"
#include "engine/TinyDatabaseLink.h"
#include "platform/FileSystem.h"

namespace storage_test {

// Database settings for tests: lock retries and wait as given.
struct TestLink : engine::TTinyDatabaseLink {
  int32_t retries = 20;
  int32_t wait = 1;
  int32_t LockRetryCount() const override { return retries; }
  int32_t LockWaitTime() const override { return wait; }
};

inline std::vector<uint8_t> ReadFile(platform::FileSystem& fs, const std::string& path) {
  auto f = fs.Open(path, platform::FileAccess::kRead, platform::FileShare::kShared,
                   platform::FileDisposition::kOpenExisting);
  std::vector<uint8_t> bytes(f->Size());
  f->ReadAt(0, bytes.data(), bytes.size());
  return bytes;
}

inline void WriteFile(platform::FileSystem& fs, const std::string& path,
                      const std::vector<uint8_t>& bytes) {
  platform::WriteWholeFile(fs, path, bytes.data(), bytes.size());
}

// The message of the EDatabaseError f raises; "(no error)" when it raises none.
inline std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const engine::EDatabaseError& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace storage_test
