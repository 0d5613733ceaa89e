// TMemoryStream.
#include "framework/MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace framework {

// Keeps the stream's bytes in a vector whose size is the stream's size, beside a position that
// Read and Write advance. Read stops at the end, so with 10 bytes and position 8 a request for 5
// returns 2, while Write grows the vector instead.
int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  const int64_t size = Size();
  if (count <= 0 || position_ >= size) return 0;
  const int64_t n = std::min(count, size - position_);
  std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const int64_t end = position_ + count;
  // Grows only when the write passes the end; overwriting inside the content keeps the bytes after
  // it.
  if (end > Size()) data_.resize(static_cast<size_t>(end));
  std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  position_ = SeekTarget(position_, offset, origin);
  return position_;
}

void TMemoryStream::SetSize(int64_t newSize) {
  if (newSize < 0) throw EStreamError("Stream size error");
  data_.resize(static_cast<size_t>(newSize));
  if (position_ > newSize) position_ = newSize;
}

void TMemoryStream::Clear() {
  data_.clear();
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  // Source is rewound first, so its earlier position does not matter, and it is not restored
  // afterwards.
  source.SetPosition(0);
  const int64_t size = source.Size();
  data_.assign(static_cast<size_t>(size), 0);
  source.ReadBuffer(data_.data(), size);
  position_ = 0;
}

// Takes the bytes straight from the vector, so this stream's own position neither matters nor
// moves.
void TMemoryStream::SaveToStream(TStream& dest) const {
  dest.WriteBuffer(data_.data(), static_cast<int64_t>(data_.size()));
}

}  // namespace framework
