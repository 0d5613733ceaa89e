// The file-backed registry: one REGEDIT4 file, read under a shared lock and
// replaced atomically (temporary file and rename) under an exclusive lock held
// on "<file>.lock", so several processes of the user can share it.
// Thread-safe (every call works on the file).
#pragma once

#include <string>

#include "platform/Registry.h"

namespace platform {

class PosixRegistry : public Registry {
 public:
  // Uses the file RegistryFilePath() names at each call.
  PosixRegistry() = default;
  explicit PosixRegistry(std::string filePath) : filePath_(std::move(filePath)) {}

  void Read(const std::function<void(const RegistryTree&)>& reader) override;
  void Update(const std::function<void(RegistryTree&)>& writer) override;

  std::string FilePath() const;

 private:
  std::string filePath_;
};

}  // namespace platform
