// The shared parts of TStream.
#include "framework/Stream.h"

#include <algorithm>
#include <vector>

namespace framework {

int64_t TStream::Size() {
  const int64_t here = Seek(0, TSeekOrigin::soCurrent);
  const int64_t size = Seek(0, TSeekOrigin::soEnd);
  // The position is put back, as finding the end has moved it.
  Seek(here, TSeekOrigin::soBeginning);
  return size;
}

int64_t TStream::SeekTarget(int64_t current, int64_t offset, TSeekOrigin origin) {
  int64_t base = 0;
  if (origin == TSeekOrigin::soCurrent) base = current;
  // Size() above itself seeks to soEnd, so a stream whose Seek comes through here must override
  // Size() or the two call each other without end.
  if (origin == TSeekOrigin::soEnd) base = Size();
  const int64_t target = base + offset;
  if (target < 0) throw EStreamError("Stream seek error");
  return target;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
  if (count < 0 || (count != 0 && Read(buffer, count) != count))
    throw EStreamError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count < 0 || (count != 0 && Write(buffer, count) != count))
    throw EStreamError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  // Checked before the cast to size_t below, where a negative count would become a huge one.
  if (count < 0) throw EStreamError("Stream read error");
  constexpr int64_t kPiece = 61440;
  std::vector<char> piece(static_cast<size_t>(std::min(count, kPiece)));
  int64_t left = count;
  // 150000 bytes go as 61440, 61440 and 27120. A short transfer raises midway, with the earlier
  // pieces already written.
  while (left > 0) {
    const int64_t n = std::min(left, kPiece);
    source.ReadBuffer(piece.data(), n);
    WriteBuffer(piece.data(), n);
    left -= n;
  }
  return count;
}

}  // namespace framework
