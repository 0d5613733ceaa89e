// TRecordPlaces: a loaded record table, by record number the offset of each
// record's fixed part and its deleted flag, in four bytes per record (the flag
// in the top bit), so that a loaded table holds as little per row as it can.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/TinyDBFormat.h"

namespace engine {

class TRecordPlaces {
 public:
  size_t size() const { return packed_.size(); }
  bool empty() const { return packed_.empty(); }
  size_t capacity() const { return packed_.capacity(); }
  void clear() { packed_.clear(); }
  void reserve(size_t n) { packed_.reserve(n); }
  void shrink_to_fit() { packed_.shrink_to_fit(); }

  // A live entry's offset below 0 (a damaged file) is kept as 0, which lies in
  // the file's head as well and is refused the same way; a deleted entry's
  // offset is never used.
  void push_back(const format::TRecordTabItem& item) {
    const uint32_t offset = item.DataOffset > 0 ? static_cast<uint32_t>(item.DataOffset) : 0;
    packed_.push_back(item.DeleteFlag ? (offset | kDeleted) : offset);
  }
  format::TRecordTabItem operator[](size_t n) const {
    return format::TRecordTabItem{DataOffset(n), Deleted(n)};
  }
  int32_t DataOffset(size_t n) const { return static_cast<int32_t>(packed_[n] & ~kDeleted); }
  bool Deleted(size_t n) const { return (packed_[n] & kDeleted) != 0; }
  void MarkDeleted(size_t n) { packed_[n] |= kDeleted; }

 private:
  static constexpr uint32_t kDeleted = 0x80000000u;
  std::vector<uint32_t> packed_;
};

}  // namespace engine
