/*
 * Checks the two 32-bit checksums, XOR32 and CRC-32, against fixed values. CRC-32 is reached in
 * two ways, through the THash interface by Crc and through the free functions Crc32 and
 * Crc32Update, and large buffers are compared with the bit-by-bit BitwiseCrc.
 */
#include "kit/Hash_CheckSum.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit {
namespace {

uint32_t Xor32(const std::string& text) {
  THash_XOR32 h;
  h.Init();
  h.Update(text.data(), static_cast<int32_t>(text.size()));
  h.Final();
  return h.Value();
}

TEST(HashXOR32, Values) {
  EXPECT_EQ(Xor32(""), 0u);
  EXPECT_EQ(Xor32("ab"), 0x00006261u);
  EXPECT_EQ(Xor32("abc"), 0x000C2F42u);
  // The value fits a register moved left 5 bits and XORed with the next little-endian word: 0x6261
  // becomes 0xC4C20, and XOR 0x6463 gives 0xC2843. For "abc" the last word is 0x6362, so the odd
  // byte is paired with the one before it.
  EXPECT_EQ(Xor32("abcd"), 0x000C2843u);
  // One byte: the missing second byte of the odd-length word counts as zero.
  EXPECT_EQ(Xor32("a"), 0x00000061u);
  // The digest bytes are the value, little-endian.
  THash_XOR32 h;
  h.Init();
  h.Update("abc", 3);
  h.Final();
  EXPECT_EQ(h.DigestText(16), "422F0C00");
}

uint32_t BitwiseCrc(const std::vector<uint8_t>& data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t b : data) {
    crc ^= b;
    // The subtraction turns the low bit into a mask of all ones or all zeros, so the polynomial is
    // applied only when a 1 is shifted out.
    for (int i = 0; i < 8; ++i) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

uint32_t Crc(const void* data, int32_t size) {
  uint32_t crc = 0;
  THash::HashBuffer(THash_CRC32::Class(), &crc, data, size);
  return crc;
}

TEST(HashCRC32, Vectors) {
  EXPECT_EQ(Crc("", 0), 0u);
  EXPECT_EQ(Crc(nullptr, 0), 0u);
  EXPECT_EQ(Crc("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Crc("The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);
}

TEST(HashCRC32, LargeBuffersAreProcessedInFull) {
  for (size_t n : {size_t{65535}, size_t{65536}, size_t{131072}, size_t{131073}}) {
    std::vector<uint8_t> data(n);
    // The i >> 9 term keeps the data from simply repeating every 256 bytes; bytes 65536 apart
    // differ by 128, so a skipped or repeated chunk shows up.
    for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
    EXPECT_EQ(Crc(data.data(), static_cast<int32_t>(n)), BitwiseCrc(data)) << n;
  }
}

TEST(HashCRC32, UpdateRegister) {
  // The register passes through unchanged when the data is null, even with a non-zero size.
  EXPECT_EQ(Crc32Update(0x12345678u, nullptr, 10), 0x12345678u);
  EXPECT_EQ(Crc32Update(0x12345678u, "abc", 0), 0x12345678u);
  // Split updates of the register equal one.
  const uint32_t whole = Crc32Update(0xFFFFFFFFu, "123456789", 9);
  EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Crc32("123456789", 9), ~whole);
  EXPECT_EQ(Crc32Update(Crc32Update(0xFFFFFFFFu, "1234", 4), "56789", 5), whole);
  EXPECT_EQ(~whole, 0xCBF43926u);
}

}  // namespace
}  // namespace kit
