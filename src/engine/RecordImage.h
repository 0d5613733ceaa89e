// TRecordImage: the value buffers of one record of an open table, one per
// field (a zeroed slot of the field's size, or a blob stream of the table),
// with the field buffers that point at them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/BlobStreams.h"
#include "engine/FieldBuffers.h"

namespace engine {

class TTinyTableIO;

class TRecordImage {
 public:
  // Lays out the buffers for table's fields; blob streams fetch through table,
  // which must outlive the image.
  explicit TRecordImage(TTinyTableIO& table);

  TFieldBuffers& Buffers() { return buffers_; }
  // The value bytes of a non-blob field (empty for a blob field).
  std::vector<uint8_t>& Slot(int32_t f) { return slots_[static_cast<size_t>(f)]; }
  const std::vector<uint8_t>& Slot(int32_t f) const { return slots_[static_cast<size_t>(f)]; }
  // The stream of a blob field; null for other fields.
  TOptimBlobStream* Blob(int32_t f) const { return blobs_[static_cast<size_t>(f)].get(); }
  int32_t FieldCount() const { return static_cast<int32_t>(slots_.size()); }
  // Zeroes every slot and empties every blob stream.
  void Reset();

 private:
  std::vector<std::vector<uint8_t>> slots_;
  std::vector<std::unique_ptr<TOptimBlobStream>> blobs_;
  TFieldBuffers buffers_;
};

}  // namespace engine
