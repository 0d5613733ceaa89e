// TCompAlgo_Zlib over the system's zlib.
#include "engine/Compress_Zlib.h"

#include <zlib.h>

#include <cmath>
#include <vector>

#include "engine/TinyDBFormat.h"

namespace engine {
namespace {

// Deflates a whole stream in memory and stores it behind a 4-byte size whose sign tells the
// decoder what follows: positive for deflated data, negative for raw bytes. Both directions read
// all of source before they change dest, so the two may be one stream and a zlib error leaves the
// content of dest as it was. An empty source gives an empty dest without a prefix.
constexpr size_t kChunk = 65536;

// The scale runs against zlib's own: 0 compresses hardest, 1 takes the default, 2 and 3 are
// fastest, and from 4 on the data is stored uncompressed.
int ZlibLevel(uint8_t level) {
  if (level == 0) return Z_BEST_COMPRESSION;
  if (level == 1) return Z_DEFAULT_COMPRESSION;
  if (level <= 3) return Z_BEST_SPEED;
  return Z_NO_COMPRESSION;
}

// Halves round away from zero: 1 of 8 is 12.5 and gives 13.
int32_t Percent(int64_t part, int64_t whole) {
  if (whole <= 0) return 0;
  return static_cast<int32_t>(std::lround(100.0 * static_cast<double>(part) / whole));
}

void Clear(TStream& s) {
  s.SetSize(0);
  s.SetPosition(0);
}

void WriteInt32(TStream& s, int32_t v) {
  uint8_t b[4];
  format::EncodeInt32(b, v);
  s.WriteBuffer(b, 4);
}

}  // namespace

// The one static object is the identity of the class: the registry and the managers compare its
// address, not its name.
const TDataProcessAlgoClass& TCompAlgo_Zlib::Class() {
  static const TDataProcessAlgoClass cls{
      "TCompAlgo_Zlib", [](TTinyDBFileIO* owner) -> std::unique_ptr<TDataProcessAlgo> {
        return std::make_unique<TCompAlgo_Zlib>(owner);
      }};
  return cls;
}

void TCompAlgo_Zlib::EncodeStream(TStream& source, TStream& dest, int64_t) {
  sourceSize_ = source.Size();
  const int64_t n = sourceSize_;
  if (n == 0) {
    Clear(dest);
    return;
  }
  if (n > format::kMaxFileSize) throw EZlibError();
  std::vector<uint8_t> input(static_cast<size_t>(n));
  source.SetPosition(0);
  source.ReadBuffer(input.data(), n);

  z_stream z{};
  if (deflateInit(&z, ZlibLevel(level_)) != Z_OK) throw EZlibError();
  std::vector<uint8_t> out;
  std::vector<uint8_t> chunk(kChunk);
  z.next_in = input.data();
  z.avail_in = static_cast<uInt>(n);
  int rc = Z_OK;
  // All input is handed over up front, so Z_FINISH is repeated with an emptied chunk until zlib
  // reports the end. Output that never fills a chunk reports no progress.
  do {
    z.next_out = chunk.data();
    z.avail_out = static_cast<uInt>(kChunk);
    rc = deflate(&z, Z_FINISH);
    if (rc == Z_STREAM_ERROR) {
      deflateEnd(&z);
      throw EZlibError();
    }
    const size_t produced = kChunk - z.avail_out;
    out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(produced));
    if (produced == kChunk) DoEncodeProgress(Percent(static_cast<int64_t>(z.total_in), n));
  } while (rc != Z_STREAM_END);
  deflateEnd(&z);

  Clear(dest);
  // 1000 bytes that deflate to 400 are stored as the prefix 1000 and 400 bytes; if they deflate to
  // 1000 or more, the prefix is -1000 and the 1000 raw bytes follow.
  if (static_cast<int64_t>(out.size()) < n) {
    WriteInt32(dest, static_cast<int32_t>(n));
    dest.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
  } else {
    WriteInt32(dest, static_cast<int32_t>(-n));
    dest.WriteBuffer(input.data(), n);
  }
}

void TCompAlgo_Zlib::DecodeStream(TStream& source, TStream& dest, int64_t) {
  sourceSize_ = source.Size();
  if (sourceSize_ == 0) {
    Clear(dest);
    return;
  }
  if (sourceSize_ > format::kMaxFileSize) throw EZlibError();
  std::vector<uint8_t> input(static_cast<size_t>(sourceSize_));
  source.SetPosition(0);
  source.ReadBuffer(input.data(), sourceSize_);
  if (sourceSize_ < 4) throw EStreamError("Stream read error");
  const int32_t h = format::DecodeInt32(input.data());
  // Only the sign matters here: the raw length is taken from the source size, not from the prefix.
  if (h < 0) {
    Clear(dest);
    dest.WriteBuffer(input.data() + 4, sourceSize_ - 4);
    dest.SetPosition(0);
    return;
  }

  // The result grows with what inflate really produces, so a damaged size
  // prefix cannot ask for a large allocation by itself.
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw EZlibError();
  std::vector<uint8_t> out;
  std::vector<uint8_t> chunk(kChunk);
  size_t fed = 4;
  int rc = Z_OK;
  while (static_cast<int64_t>(out.size()) < h) {
    if (z.avail_in == 0) {
      if (fed >= input.size()) break;
      const size_t take = std::min(kChunk, input.size() - fed);
      z.next_in = input.data() + fed;
      z.avail_in = static_cast<uInt>(take);
      fed += take;
      if (fed > 4 + kChunk || take == kChunk)
        DoDecodeProgress(Percent(static_cast<int64_t>(fed), sourceSize_));
    }
    // Never asks for more than the prefix still allows: for h = 100000 the first request is 65536
    // bytes and, once that is filled, the next is 34464.
    const size_t want = std::min<size_t>(kChunk, static_cast<size_t>(h) - out.size());
    z.next_out = chunk.data();
    z.avail_out = static_cast<uInt>(want);
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
      inflateEnd(&z);
      throw EZlibError();
    }
    const size_t produced = want - z.avail_out;
    out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(produced));
    if (rc == Z_STREAM_END) break;
    // Z_BUF_ERROR alone only means that inflate could not go on and may need more input. With
    // input left and nothing produced, the loop would repeat the same call forever.
    if (rc == Z_BUF_ERROR && produced == 0 && z.avail_in != 0) {
      inflateEnd(&z);
      throw EZlibError();
    }
  }
  inflateEnd(&z);
  if (static_cast<int64_t>(out.size()) < h) throw EStreamError("Stream read error");
  Clear(dest);
  dest.WriteBuffer(out.data(), h);
  dest.SetPosition(0);
}

}  // namespace engine
