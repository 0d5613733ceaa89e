// Movie header reading from hand-written headers, whole and in pieces.
#include "window/SwfHeader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#ifdef MOVIRO_HAVE_LZMA
#include <lzma.h>
#endif

namespace window {
namespace {

using Bytes = std::vector<std::uint8_t>;
using State = SwfHeaderReader::TState;

// The body after the 8-byte prefix of a 550 x 400 px stage at 24 fps with 1
// frame: RECT (15-bit fields: 0, 11000, 0, 8000 twips), 8.8 rate, count; then
// the start of a tag stream.
const Bytes kBody = {0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00, 0x00, 0x18, 0x01, 0x00,
                     0x44, 0x11, 0x08, 0x00, 0x00, 0x00, 0x43, 0x02, 0xFF, 0xFF, 0xFF, 0x40, 0x00};

// Writes the length in little-endian order: each cast keeps the low eight bits after the shift. A
// length of 34 becomes 0x22, 0, 0, 0. The value is not checked against the bytes that follow,
// which lets tests declare a length the data does not have.
Bytes Prefix(char first, std::uint8_t version, std::uint32_t length) {
  return {static_cast<std::uint8_t>(first),
          'W',
          'S',
          version,
          static_cast<std::uint8_t>(length),
          static_cast<std::uint8_t>(length >> 8),
          static_cast<std::uint8_t>(length >> 16),
          static_cast<std::uint8_t>(length >> 24)};
}

Bytes Plain() {
  // Sized first and filled by copy: GCC 12 at -O3 warns falsely about an insert behind the
  // prefix's eight bytes.
  Bytes b = Prefix('F', 10, static_cast<std::uint32_t>(8 + kBody.size()));
  b.resize(8 + kBody.size());
  std::copy(kBody.begin(), kBody.end(), b.begin() + 8);
  return b;
}

Bytes Zlib() {
  Bytes b = Prefix('C', 9, static_cast<std::uint32_t>(8 + kBody.size()));
  // compress needs the buffer's capacity in size and replaces it with the number of bytes written,
  // so the insert below copies just that part. The prefix still states the unpacked length, 8 + 26
  // = 34, as it does for a plain movie.
  uLongf size = compressBound(kBody.size());
  Bytes packed(size);
  EXPECT_EQ(compress(packed.data(), &size, kBody.data(), kBody.size()), Z_OK);
  b.insert(b.end(), packed.begin(), packed.begin() + static_cast<long>(size));
  return b;
}

void ExpectStage(const TSwfHeader& h) {
  EXPECT_EQ(h.StageWidth, 550);
  EXPECT_EQ(h.StageHeight, 400);
  EXPECT_DOUBLE_EQ(h.FrameRate, 24.0);
  EXPECT_EQ(h.FrameCount, 1);
}

TEST(SwfHeaderTest, ReadsPlainAndZlibHeadersWholeAndByteByByte) {
  const std::pair<Bytes, TSwfKind> cases[] = {{Plain(), TSwfKind::skUncompressed},
                                              {Zlib(), TSwfKind::skZlib}};
  for (const auto& [bytes, kind] : cases) {
    SCOPED_TRACE(KindText(kind));
    TSwfHeader whole;
    ASSERT_EQ(ReadSwfHeader(bytes, whole), State::stDone);
    EXPECT_EQ(whole.Kind, kind);
    EXPECT_EQ(whole.FileLength, 8 + kBody.size());
    ExpectStage(whole);

    SwfHeaderReader reader;
    State state = State::stNeedMore;
    // Feeding goes on after the header is complete, since tag bytes follow it. The state checked
    // afterwards is that of the last byte, so stDone has to survive further input.
    for (std::uint8_t byte : bytes) state = reader.Feed(&byte, 1);
    ASSERT_EQ(state, State::stDone);
    EXPECT_EQ(reader.Header().Version, whole.Version);
    ExpectStage(reader.Header());
  }
}

TEST(SwfHeaderTest, KindTexts) {
  EXPECT_EQ(KindText(TSwfKind::skUncompressed), "FWS");
  EXPECT_EQ(KindText(TSwfKind::skZlib), "CWS zlib");
  EXPECT_EQ(KindText(TSwfKind::skLzma), "ZWS LZMA");
}

TEST(SwfHeaderTest, RejectsWhatIsNoMovieHeader) {
  Bytes badZlib = Prefix('C', 9, 100);
  // The low four bits of the first byte of a zlib stream name the method and must be 8; here they
  // are 2, so inflating fails at once.
  badZlib.insert(badZlib.end(), {0x12, 0x34, 0x56, 0x78, 0x9A});
  Bytes truncated = Plain();
  // Six body bytes remain. The RECT needs 5 + 4 * 15 = 65 bits, which is nine bytes.
  truncated.resize(14);  // RECT cut short
  const std::pair<const char*, Bytes> cases[] = {{"html page", {'<', 'h', 't', 'm', 'l', '>'}},
                                                 {"empty", {}},
                                                 {"prefix only", Prefix('F', 10, 30)},
                                                 {"cut rect", truncated},
                                                 {"bad zlib", badZlib}};
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    TSwfHeader h;
    // Input that merely ends too early also counts as failed here: ReadSwfHeader gets the whole
    // data, so there is nothing left to wait for, unlike with Feed.
    EXPECT_EQ(ReadSwfHeader(bytes, h), State::stFailed);
  }
}

TEST(SwfHeaderTest, StopsReadingAfterTheHeader) {
  SwfHeaderReader reader;
  Bytes bytes = Plain();
  ASSERT_EQ(reader.Feed(bytes.data(), bytes.size()), State::stDone);
  // These bytes would be a wrong header if they were parsed. Neither they nor Finish may change
  // the state or the values already read.
  const Bytes garbage(100, 0xEE);
  EXPECT_EQ(reader.Feed(garbage.data(), garbage.size()), State::stDone);
  EXPECT_EQ(reader.Finish(), State::stDone);
  ExpectStage(reader.Header());
}

TEST(SwfHeaderTest, GivesUpOnEndlessCompressedPreamble) {
  // A zlib stream of empty stored blocks never yields a header byte.
  SwfHeaderReader reader;
  // The prefix and the two-byte zlib header are both valid, so the failure expected at the end
  // must come from the blocks fed in the loop.
  Bytes prefix = Prefix('C', 9, 100);
  reader.Feed(prefix.data(), prefix.size());
  const Bytes header = {0x78, 0x01};
  reader.Feed(header.data(), header.size());
  // A stored block that is not marked as last, with length 0 and its complement 0xFFFF. It is
  // valid input that yields no output, so inflating reports no error however often it repeats.
  const Bytes emptyBlock = {0x00, 0x00, 0x00, 0xFF, 0xFF};
  State state = State::stNeedMore;
  // The limit of twice kMaxInput ends the loop even if the reader keeps asking for more; the test
  // then fails instead of hanging.
  for (std::size_t fed = 0; state == State::stNeedMore && fed < 2 * SwfHeaderReader::kMaxInput;
       fed += 5)
    state = reader.Feed(emptyBlock.data(), emptyBlock.size());
  EXPECT_EQ(state, State::stFailed);
}

#ifdef MOVIRO_HAVE_LZMA
TEST(SwfHeaderTest, ReadsLzmaHeader) {
  lzma_options_lzma options;
  // This function returns true on failure, hence ASSERT_FALSE.
  ASSERT_FALSE(lzma_lzma_preset(&options, 6));
  // The filter holds a pointer to options, which must therefore live until encoding is done. The
  // second entry marks the end of the list.
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  std::uint8_t props[5];
  ASSERT_EQ(lzma_properties_encode(&filters[0], props), LZMA_OK);
  lzma_stream stream = LZMA_STREAM_INIT;
  // The raw encoder writes no header of its own, so the five property bytes encoded above have to
  // be placed in the movie by hand.
  ASSERT_EQ(lzma_raw_encoder(&stream, filters), LZMA_OK);
  Bytes packed(256);
  stream.next_in = kBody.data();
  stream.avail_in = kBody.size();
  stream.next_out = packed.data();
  stream.avail_out = packed.size();
  ASSERT_EQ(lzma_code(&stream, LZMA_FINISH), LZMA_STREAM_END);
  // avail_out is what was left unused of the 256 bytes, so the difference is the packed size.
  packed.resize(packed.size() - stream.avail_out);
  lzma_end(&stream);

  Bytes bytes = Prefix('Z', 13, static_cast<std::uint32_t>(8 + kBody.size()));
  const auto packedSize = static_cast<std::uint32_t>(packed.size());
  // After the prefix come the packed size in four little-endian bytes, the five property bytes and
  // then the data.
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(packedSize >> (8 * i)));
  bytes.insert(bytes.end(), props, props + 5);
  bytes.insert(bytes.end(), packed.begin(), packed.end());
  TSwfHeader h;
  ASSERT_EQ(ReadSwfHeader(bytes, h), State::stDone);
  EXPECT_EQ(h.Kind, TSwfKind::skLzma);
  EXPECT_EQ(h.Version, 13);
  ExpectStage(h);
}
#endif

}  // namespace
}  // namespace window
