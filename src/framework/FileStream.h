// TFileStream: a stream over a file of the platform layer, created from a file
// name and an open mode, owning the file handle. Operating-system errors
// surface as EStreamError (EFOpenError when the file cannot be opened).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/Stream.h"
#include "platform/FileSystem.h"

namespace framework {

// Open modes: one access value or fmCreate, combined with one sharing value.
inline constexpr uint16_t fmCreate = 0xFF00;  // create new or truncate, read and write
inline constexpr uint16_t fmOpenRead = 0x0000;
inline constexpr uint16_t fmOpenWrite = 0x0001;
inline constexpr uint16_t fmOpenReadWrite = 0x0002;
inline constexpr uint16_t fmShareExclusive = 0x0010;
inline constexpr uint16_t fmShareDenyNone = 0x0040;

class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

class TFileStream : public TStream {
 public:
  TFileStream(platform::FileSystem& fs, const std::string& fileName, uint16_t mode);
  ~TFileStream() override;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;
  int64_t Size() override;

  const std::string& FileName() const { return fileName_; }
  platform::File& Handle() { return *file_; }

 private:
  std::string fileName_;
  std::unique_ptr<platform::File> file_;
  int64_t position_ = 0;
};

}  // namespace framework
