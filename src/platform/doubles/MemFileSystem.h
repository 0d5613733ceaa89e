// Files kept in memory, for fast tests; thread-safe like the backend.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/FileSystem.h"

namespace platform {

// Files kept in memory, with the same sharing and lock rules as the backend.
// Sleep only counts the time asked for.
class MemFileSystem : public FileSystem {
 public:
  MemFileSystem();
  ~MemFileSystem() override;
  std::unique_ptr<File> Open(const std::string& path, FileAccess access, FileShare share,
                             FileDisposition disposition) override;
  bool FileExists(const std::string& path) override;
  bool IsReadOnly(const std::string& path) override;
  void SetReadOnly(const std::string& path, bool readOnly) override;
  void DeleteFile(const std::string& path) override;
  void RenameFile(const std::string& from, const std::string& to) override;
  void Sleep(uint32_t milliseconds) override;

  uint64_t SleptMilliseconds() const;
  struct Node;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Node>> files_;
  uint64_t slept_ = 0;
};

}  // namespace platform
