// Movie header reader: plain, zlib-compressed and LZMA-compressed movies.
#include "window/SwfHeader.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#ifdef MOVIRO_HAVE_LZMA
#include <lzma.h>
#endif

#include "base/Coding.h"

namespace window {

namespace {

// Header bytes after the plain prefix: a RECT of at most 5 + 4 * 31 bits, then
// the frame rate and count.
constexpr std::size_t kMaxBody = 17 + 4;
constexpr std::size_t kPlainPrefix = 8;
constexpr std::size_t kLzmaPrefix = 12 + 5;  // sizes, then the LZMA properties
constexpr std::uint32_t kLzmaDictionaryLimit = 64 * 1024;

using base::DecodeFixed32;

// Reads an unsigned/signed bit field, most significant bit first.
class BitReader {
 public:
  BitReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  bool Has(std::size_t bits) const { return pos_ + bits <= bytes_.size() * 8; }
  // Does no bounds check, so the caller must know the bits are there; ParseBody tests body_.size()
  // first. Bit 0 of the stream is the top bit of byte 0: the first five bits of 0x78 (01111000)
  // give 15.
  std::uint32_t Unsigned(int bits) {
    std::uint32_t v = 0;
    for (int i = 0; i < bits; ++i, ++pos_) v = v << 1 | ((bytes_[pos_ / 8] >> (7 - pos_ % 8)) & 1u);
    return v;
  }
  std::int32_t Signed(int bits) {
    // A zero width would make the shift below 1u << -1, so it is answered first.
    if (bits == 0) return 0;
    const std::uint32_t v = Unsigned(bits);
    const std::uint32_t sign = 1u << (bits - 1);
    // Sign extension: with 5 bits, 11111 is 31, 31 ^ 16 is 15, and 15 - 16 gives -1. The 64-bit
    // subtraction keeps the negative result from wrapping.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(v ^ sign) -
                                     static_cast<std::int64_t>(sign));
  }
  std::size_t BytePos() const { return (pos_ + 7) / 8; }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t pos_ = 0;
};

}  // namespace

std::string KindText(TSwfKind kind) {
  switch (kind) {
    case TSwfKind::skUncompressed:
      return "FWS";
    case TSwfKind::skZlib:
      return "CWS zlib";
    case TSwfKind::skLzma:
      return "ZWS LZMA";
  }
  return "";
}

// Owns the decompressor state. Each flag is set only after its library's init succeeded, so the
// destructor never ends a stream that was not opened.
struct SwfHeaderReader::Decoder {
  bool zlibOpen = false;
  z_stream zs{};
#ifdef MOVIRO_HAVE_LZMA
  bool lzmaOpen = false;
  lzma_stream ls = LZMA_STREAM_INIT;
#endif
  ~Decoder() {
    if (zlibOpen) inflateEnd(&zs);
#ifdef MOVIRO_HAVE_LZMA
    if (lzmaOpen) lzma_end(&ls);
#endif
  }
};

// Defined here because the unique_ptr member needs the complete Decoder type to destroy it.
SwfHeaderReader::SwfHeaderReader() = default;
SwfHeaderReader::~SwfHeaderReader() = default;

SwfHeaderReader::TState SwfHeaderReader::Fail(std::string why) {
  state_ = TState::stFailed;
  error_ = std::move(why);
  return state_;
}

// Works in three stages that survive any split of the input: collect prefix_, create the decoder
// once, then extend body_ and call ParseBody until it reaches stDone.
SwfHeaderReader::TState SwfHeaderReader::Feed(const void* data, std::size_t size) {
  if (state_ != TState::stNeedMore) return state_;
  const auto* in = static_cast<const std::uint8_t*>(data);
  consumed_ += size;

  // The plain prefix: signature, version, length (and the LZMA sizes and properties).
  while (size > 0) {
    std::size_t want = kPlainPrefix;
    // Any signature starting with Z other than ZWS has already failed at the third byte, so the
    // first letter is enough.
    if (prefix_.size() >= 3 && prefix_[0] == 'Z') want = kLzmaPrefix;
    if (prefix_.size() >= want) break;
    prefix_.push_back(*in++);
    --size;
    if (prefix_.size() == 3) {
      const std::string sig(prefix_.begin(), prefix_.end());
      if (sig == "FWS")
        header_.Kind = TSwfKind::skUncompressed;
      else if (sig == "CWS")
        header_.Kind = TSwfKind::skZlib;
      else if (sig == "ZWS")
        header_.Kind = TSwfKind::skLzma;
      else
        return Fail("not a Flash movie");
    }
  }
  const std::size_t prefixSize = header_.Kind == TSwfKind::skLzma ? kLzmaPrefix : kPlainPrefix;
  if (prefix_.size() < prefixSize) return state_;
  header_.Version = prefix_[3];
  header_.FileLength = DecodeFixed32(&prefix_[4]);

  // Runs once, when the prefix completes. A failed init leaves stFailed, and Feed then returns at
  // its top, so it is not retried.
  if (!decoder_) {
    decoder_ = std::make_unique<Decoder>();
    if (header_.Kind == TSwfKind::skZlib) {
      if (inflateInit(&decoder_->zs) != Z_OK) return Fail("zlib error");
      decoder_->zlibOpen = true;
    } else if (header_.Kind == TSwfKind::skLzma) {
#ifdef MOVIRO_HAVE_LZMA
      lzma_options_lzma* options = nullptr;
      lzma_filter filters[2];
      filters[0].id = LZMA_FILTER_LZMA1;
      filters[0].options = nullptr;
      filters[1].id = LZMA_VLI_UNKNOWN;
      filters[1].options = nullptr;
      if (lzma_properties_decode(&filters[0], nullptr, &prefix_[12], 5) != LZMA_OK)
        return Fail("bad LZMA properties");
      options = static_cast<lzma_options_lzma*>(filters[0].options);
      // Only the first few bytes are decoded, so no back reference can reach
      // further than that; a file's large dictionary would only cost memory.
      options->dict_size = std::min<std::uint32_t>(options->dict_size, kLzmaDictionaryLimit);
      const lzma_ret ret = lzma_raw_decoder(&decoder_->ls, filters);
      // liblzma allocated the options with malloc because the allocator argument was null, so they
      // are released with free once the decoder is set up.
      free(options);
      if (ret != LZMA_OK) return Fail("LZMA error");
      decoder_->lzmaOpen = true;
#else
      return Fail("LZMA not supported");
#endif
    }
  }

  if (header_.Kind == TSwfKind::skUncompressed) {
    // Takes no more than fits into kMaxBody; 21 bytes suffice, as the largest RECT is 17 and 4
    // follow.
    body_.insert(body_.end(), in, in + std::min(kMaxBody - body_.size(), size));
    ParseBody();
  } else {
    // Compressed input goes to the decoder one byte at a time: a decoder may
    // look ahead of what it hands out, and the header must neither depend on
    // how the input was split nor fail on damage after it.
    for (std::size_t i = 0; i < size && state_ == TState::stNeedMore; ++i) {
      if (!DecodeByte(in[i])) return state_;
      ParseBody();
    }
  }
  // Tested after parsing, so a single chunk larger than kMaxInput still succeeds when its header
  // is complete.
  if (state_ == TState::stNeedMore && consumed_ >= kMaxInput) return Fail("header too long");
  return state_;
}

bool SwfHeaderReader::DecodeByte(std::uint8_t byte) {
  std::uint8_t out[kMaxBody];
  const std::size_t room = kMaxBody - body_.size();
  std::size_t produced = 0;
  if (header_.Kind == TSwfKind::skZlib) {
    auto& zs = decoder_->zs;
    zs.next_in = &byte;
    zs.avail_in = 1;
    zs.next_out = out;
    zs.avail_out = static_cast<uInt>(room);
    const int ret = inflate(&zs, Z_NO_FLUSH);
    produced = room - zs.avail_out;
    // Z_BUF_ERROR only means that this byte allowed no progress, which is normal when feeding
    // single bytes.
    if (ret != Z_OK && ret != Z_STREAM_END && ret != Z_BUF_ERROR) {
      Fail("zlib data error");
      return false;
    }
  } else {
#ifdef MOVIRO_HAVE_LZMA
    auto& ls = decoder_->ls;
    ls.next_in = &byte;
    ls.avail_in = 1;
    ls.next_out = out;
    ls.avail_out = room;
    const lzma_ret ret = lzma_code(&ls, LZMA_RUN);
    produced = room - ls.avail_out;
    if (ret != LZMA_OK && ret != LZMA_STREAM_END && ret != LZMA_BUF_ERROR) {
      Fail("LZMA data error");
      return false;
    }
#endif
  }
  body_.insert(body_.end(), out, out + produced);
  return true;
}

SwfHeaderReader::TState SwfHeaderReader::ParseBody() {
  if (body_.empty()) return state_;
  const int nbits = body_[0] >> 3;
  // Rounds the bit count up to whole bytes. With nbits 15 that is (5 + 60 + 7) / 8 = 9, so 13 body
  // bytes are needed.
  const std::size_t rectBytes = (5 + 4 * static_cast<std::size_t>(nbits) + 7) / 8;
  if (body_.size() < rectBytes + 4) return state_;
  BitReader bits(body_);
  bits.Unsigned(5);
  // Declarators are evaluated left to right, which matches the stored order xmin, xmax, ymin,
  // ymax. An xmax of 11000 with xmin 0 becomes a width of 550.
  const std::int64_t xmin = bits.Signed(nbits), xmax = bits.Signed(nbits);
  const std::int64_t ymin = bits.Signed(nbits), ymax = bits.Signed(nbits);
  const std::uint8_t* p = &body_[rectBytes];
  header_.StageWidth = static_cast<int>((xmax - xmin) / 20);
  header_.StageHeight = static_cast<int>((ymax - ymin) / 20);
  // The rate is 8.8 fixed point with the fraction first: bytes 0x80 0x0c give 12.5.
  header_.FrameRate = p[1] + p[0] / 256.0;
  header_.FrameCount = base::DecodeFixed16(p + 2);
  state_ = TState::stDone;
  return state_;
}

SwfHeaderReader::TState SwfHeaderReader::Finish() {
  if (state_ == TState::stNeedMore) return Fail("file too short");
  return state_;
}

SwfHeaderReader::TState ReadSwfHeader(const std::vector<std::uint8_t>& bytes, TSwfHeader& header) {
  SwfHeaderReader reader;
  reader.Feed(bytes.data(), bytes.size());
  const auto state = reader.Finish();
  // Copied even after a failure, when it may be only partly filled, so the caller has to look at
  // the state.
  header = reader.Header();
  return state;
}

std::vector<std::string> SwfPreviewLines(const TSwfHeader& header) {
  char rate[32];
  // Four significant digits without trailing zeros: 24.0 prints as 24 and 29.96875 as 29.97.
  std::snprintf(rate, sizeof rate, "%.4g", header.FrameRate);
  return {KindText(header.Kind) + "，版本 " + std::to_string(header.Version),
          std::to_string(header.StageWidth) + " x " + std::to_string(header.StageHeight) + " 像素",
          std::string(rate) + " 帧/秒，" + std::to_string(header.FrameCount) + " 帧"};
}

}  // namespace window
