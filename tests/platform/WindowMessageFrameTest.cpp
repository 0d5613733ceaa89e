// The window message frames, against bytes written out by hand.
#include "platform/WindowMessageFrame.h"

#include <gtest/gtest.h>

#include <vector>

#include "FuzzCorpusReplay.h"

namespace platform {
namespace {

// Compares the encoder and decoder of message frames with bytes put together independently here,
// so a mistake shared by both directions cannot hide in a round trip. The helper lays out a
// 48-byte request header from its fields; the tests match it with the encoder's output, then
// damage or misuse single fields to see the decoder refuse them. Replies are checked the same way
// against a literal array.
std::vector<uint8_t> Header(uint8_t kind, uint32_t msg, uint64_t w, int64_t l, uint64_t dwData,
                            uint32_t length) {
  std::vector<uint8_t> bytes = {'M', 'V', 'W', 'M', 1, kind, 0, 0};
  auto put = [&](uint64_t v, int size) {
    // Shifting writes the low byte first whatever the host's byte order: 0x004A in four bytes
    // becomes 4A 00 00 00.
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put(msg, 4);
  // Four zero bytes bring w to offset 16, a multiple of eight.
  put(0, 4);
  put(w, 8);
  put(static_cast<uint64_t>(l), 8);
  put(dwData, 8);
  put(length, 4);
  put(0, 4);
  return bytes;
}

TEST(WindowMessageFrame, RequestHeaderBytes) {
  RequestHeader copy{kFrameKindSend, WM_COPYDATA, 0, 0, 0x1122334455667788, 108};
  auto bytes = EncodeRequestHeader(copy);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()),
            Header(1, 0x4A, 0, 0, 0x1122334455667788, 108));
  // dwData starts at 8 + 4 + 4 + 8 + 8 = 32, and its lowest byte comes first.
  EXPECT_EQ(bytes[32], 0x88);  // little-endian
  EXPECT_EQ(DecodeRequestHeader(bytes), copy);

  RequestHeader posted{kFrameKindPost, 0xC001, 7, -1, 0, 0};
  auto postedBytes = EncodeRequestHeader(posted);
  EXPECT_EQ(std::vector<uint8_t>(postedBytes.begin(), postedBytes.end()),
            Header(2, 0xC001, 7, -1, 0, 0));
  EXPECT_EQ(DecodeRequestHeader(postedBytes), posted);
}

TEST(WindowMessageFrame, RefusesHeadersNoSenderMayWrite) {
  // Each damaged header starts out acceptable and differs in one place, so the refusal can be put
  // down to that place.
  std::vector<uint8_t> badMagic = Header(1, 0x400, 0, 0, 0, 0);
  badMagic[3] = 'X';
  std::vector<uint8_t> badVersion = Header(1, 0x400, 0, 0, 0, 0);
  badVersion[4] = 2;
  std::vector<uint8_t> shortHeader = Header(1, 0x400, 0, 0, 0, 0);
  shortHeader.pop_back();
  const std::vector<std::vector<uint8_t>> refused = {
      badMagic,
      badVersion,
      shortHeader,
      Header(3, 0x400, 0, 0, 0, 0),                      // unknown kind
      Header(1, 0x400, 0, 0, 0, 1),                      // data on a plain message
      Header(1, 0x400, 0, 0, 9, 0),                      // dwData on a plain message
      Header(2, WM_COPYDATA, 0, 0, 0, 4),                // posted copy data
      Header(1, WM_COPYDATA, 0, 0, 0, (16u << 20) + 1),  // more than may be sent
  };
  for (const auto& bytes : refused) EXPECT_FALSE(DecodeRequestHeader(bytes));
  // The limit itself is allowed: 16 << 20 is 16777216 bytes, and one byte more is refused above.
  EXPECT_TRUE(DecodeRequestHeader(Header(1, WM_COPYDATA, 0, 0, 0, 16u << 20)));
}

TEST(WindowMessageFrame, ReplyBytes) {
  auto bytes = EncodeReply(-2);
  // Four letters, four zero bytes, then the result in eight bytes; -2 in two's complement is FE
  // followed by seven FF.
  const std::vector<uint8_t> expected = {'M',  'V',  'W',  'R',  0,    0,    0,    0,
                                         0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);
  EXPECT_EQ(DecodeReply(bytes), -2);
  bytes[0] = 'X';
  EXPECT_FALSE(DecodeReply(bytes));
  EXPECT_FALSE(DecodeReply(std::span<const uint8_t>(expected.data(), 15)));
}

TEST(WindowMessageFrame, FuzzCorpusReplays) {
  testsupport::ReplayFuzzCorpus(MOVIRO_WINDOW_FRAME_CORPUS);
}

}  // namespace
}  // namespace platform
