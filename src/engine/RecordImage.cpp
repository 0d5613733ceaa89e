// TRecordImage.
#include "engine/RecordImage.h"

#include <algorithm>

#include "engine/TinyTableIO.h"

namespace engine {

// Gives each field either a blob stream or a zeroed byte slot and registers it with buffers_ in
// field order; the field number indexes both vectors.
TRecordImage::TRecordImage(TTinyTableIO& table) {
  const int32_t n = table.FieldDefs().Count();
  slots_.resize(static_cast<size_t>(n));
  blobs_.resize(static_cast<size_t>(n));
  for (int32_t f = 0; f < n; ++f) {
    const TTinyFieldDef& def = table.FieldDefs().Items(f);
    if (IsBlobType(def.FieldType)) {
      blobs_[f] = std::make_unique<TOptimBlobStream>(&table);
      buffers_.AddBlob(blobs_[f].get(), def.FieldType);
    } else {
      slots_[f].assign(static_cast<size_t>(format::FieldSlotSize(def.FieldType, def.FieldSize)), 0);
      buffers_.Add(slots_[f].data(), def.FieldType, static_cast<int32_t>(slots_[f].size()));
    }
  }
}

// Slots are overwritten in place, not resized, so the pointers handed to buffers_ stay valid.
void TRecordImage::Reset() {
  for (auto& s : slots_) std::fill(s.begin(), s.end(), 0);
  for (auto& b : blobs_)
    if (b) b->Clear();
}

}  // namespace engine
