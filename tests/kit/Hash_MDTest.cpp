/*
 * Checks MD4 against known digests, then looks at its padding through CountingMD4, which counts
 * compressed blocks and can set the byte count directly. Both padding tests depend on Final
 * building the last block or blocks from the buffered bytes and that count.
 */
#include "kit/Hash_MD.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/KitTestUtil.h"

namespace kit {
namespace {

TEST(MD4, Rfc1320Suite) {
  struct Case {
    const char* message;
    const char* digest;
  };
  const Case cases[] = {
      {"", "31D6CFE0D16AE931B73C59D7E0C089C0"},
      {"a", "BDE52CB31DE33E46245E05FBDBD6FB24"},
      {"abc", "A448017AAF21D8525FC10AE87AA6729D"},
      {"message digest", "D9130A8164549FE818874806E1C7014B"},
      {"abcdefghijklmnopqrstuvwxyz", "D79E1C308AA5BBCDEEA8ED63DF412DA9"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "043F8582F241DB351CE627E153E7F0E4"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "E33B4DDC9C38F2199C3E7B164FCC0536"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(test::HexDigest(THash_MD4::Class(), c.message), c.digest) << c.message;
}

// Counts the blocks that Final compresses.
class CountingMD4 : public THash_MD4 {
 public:
  void TransformBlock(const uint8_t* block) override {
    ++blocks;
    // Forwarding to the base keeps the digest correct while the calls are counted.
    THash_MD4::TransformBlock(block);
  }
  void SetCount(int32_t count) { count_ = count; }
  int blocks = 0;
};

TEST(MD4, PaddingNeedsASecondBlockFrom56BytesOn) {
  const struct {
    // Padding adds one marker byte and an 8-byte length: 55 + 1 + 8 fills a block of 64 exactly,
    // while 56 spills into a second.
    int length;
    int finalBlocks;
  } cases[] = {{0, 1}, {55, 1}, {56, 2}, {63, 2}, {64 + 55, 1}, {64 + 56, 2}};
  const std::string message(200, 'x');
  for (const auto& c : cases) {
    CountingMD4 h;
    h.Init();
    h.Update(message.data(), c.length);
    // Update has already compressed the full blocks, one for length 119, so only the difference
    // belongs to Final.
    const int before = h.blocks;
    h.Final();
    EXPECT_EQ(h.blocks - before, c.finalBlocks) << c.length;
  }
}

TEST(MD4, LengthFieldCarriesOnlyTheLow32BitsOfTheBitCount) {
  // 2^29 bytes are 2^32 bits, which the length field records as zero: the padding
  // block is then the one of the empty message.
  CountingMD4 h;
  h.Init();
  // Setting the count avoids hashing 512 MB. As 2^29 is a multiple of 64, it also agrees with the
  // empty buffer.
  h.SetCount(int32_t{1} << 29);
  h.Final();
  EXPECT_EQ(BytesToHex(h.DigestBytes(), 16), test::HexDigest(THash_MD4::Class(), ""));
}

}  // namespace
}  // namespace kit
