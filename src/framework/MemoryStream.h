// TMemoryStream: a growable stream held in memory, with direct access to its
// bytes for the coding routines and record buffers.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/Stream.h"

namespace framework {

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }

  // The stream's bytes (Size() of them); valid until the next size change.
  uint8_t* Memory() { return data_.data(); }
  const uint8_t* Memory() const { return data_.data(); }
  const std::vector<uint8_t>& Bytes() const { return data_; }

  // Empties the stream and sets the position to 0.
  void Clear();
  // Replaces the content with the whole of source; position 0.
  void LoadFromStream(TStream& source);
  // Writes the whole content to dest at its current position.
  void SaveToStream(TStream& dest) const;

 private:
  std::vector<uint8_t> data_;
  int64_t position_ = 0;
};

}  // namespace framework
