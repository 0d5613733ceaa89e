// The "ZLIB" compression algorithm: zlib deflate with a 4-byte size prefix,
// falling back to the raw bytes when deflate would not make them shorter.
#pragma once

#include <stdexcept>

#include "engine/DataProcess.h"

namespace engine {

// Corrupt compressed data (the zlib library refused it).
class EZlibError : public std::runtime_error {
 public:
  EZlibError() : std::runtime_error("error") {}
};

class TCompAlgo_Zlib : public TCompressAlgo {
 public:
  explicit TCompAlgo_Zlib(TTinyDBFileIO* owner) : TCompressAlgo(owner) {}
  static const TDataProcessAlgoClass& Class();
  const TDataProcessAlgoClass& ClassType() const override { return Class(); }

  // Both code the whole of source (size is not used).
  void EncodeStream(TStream& source, TStream& dest, int64_t size) override;
  void DecodeStream(TStream& source, TStream& dest, int64_t size) override;
  void SetLevel(uint8_t level) override { level_ = level; }
  uint8_t GetLevel() const override { return level_; }

 private:
  uint8_t level_ = 1;
  int64_t sourceSize_ = 0;
};

}  // namespace engine
