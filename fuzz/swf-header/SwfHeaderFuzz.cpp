// Fuzz target: read a movie header from arbitrary bytes, once whole and once
// in pieces whose sizes the input's first byte picks. Both reads must agree,
// and a header read must hold values the format can carry.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "window/SwfHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using window::SwfHeaderReader;
  const std::size_t piece = size > 0 ? 1 + data[0] % 31 : 1;

  window::TSwfHeader whole;
  const auto wholeState = window::ReadSwfHeader(std::vector<uint8_t>(data, data + size), whole);

  SwfHeaderReader reader;
  for (std::size_t at = 0; at < size; at += piece)
    reader.Feed(data + at, size - at < piece ? size - at : piece);
  const auto pieceState = reader.Finish();

  if (wholeState != pieceState) __builtin_trap();
  if (wholeState == SwfHeaderReader::TState::stDone) {
    const window::TSwfHeader& h = reader.Header();
    if (h.StageWidth != whole.StageWidth || h.StageHeight != whole.StageHeight ||
        h.FrameCount != whole.FrameCount || h.FrameRate != whole.FrameRate ||
        h.Version != whole.Version)
      __builtin_trap();
    if (h.Version < 0 || h.Version > 255 || h.FrameCount < 0 || h.FrameCount > 65535 ||
        h.FrameRate < 0 || h.FrameRate >= 256)
      __builtin_trap();
  }
  return 0;
}
