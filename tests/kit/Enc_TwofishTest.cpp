#include "kit/Enc_Twofish.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kit/KitTestUtil.h"
#include "kit/TwofishCore.h"

namespace kit {
namespace {

using test::FromHex;

struct Schedule {
  uint32_t k[40];
  uint32_t t[1024];
};

Schedule Build(const std::vector<uint8_t>& key, twofish::OddSubkeys odd) {
  Schedule s{};
  twofish::BuildSchedule(key.data(), static_cast<int>(key.size()), odd, s.k, s.t);
  return s;
}

TEST(TwofishCore, PermutationsAndCodes) {
  // First entries of q0 and q1, and both are permutations.
  const uint8_t q0[] = {0xA9, 0x67, 0xB3, 0xE8};
  const uint8_t q1[] = {0x75, 0xF3, 0xC6, 0xF4};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(twofish::Q(0, static_cast<uint8_t>(i)), q0[i]);
    EXPECT_EQ(twofish::Q(1, static_cast<uint8_t>(i)), q1[i]);
  }
  for (int w = 0; w < 2; ++w) {
    std::vector<bool> seen(256);
    for (int x = 0; x < 256; ++x) seen[twofish::Q(w, static_cast<uint8_t>(x))] = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);
  }
  // MDS columns: 01 5B EF EF, EF EF 5B 01, 5B EF 01 EF, 5B 01 EF 5B (little-endian words).
  EXPECT_EQ(twofish::MDSMultiply(1, 0, 0, 0), 0xEFEF5B01u);
  EXPECT_EQ(twofish::MDSMultiply(0, 1, 0, 0), 0x015BEFEFu);
  EXPECT_EQ(twofish::MDSMultiply(0, 0, 1, 0), 0xEF01EF5Bu);
  EXPECT_EQ(twofish::MDSMultiply(0, 0, 0, 1), 0x5BEF015Bu);
  // RS column of the first key byte: 01 A4 02 A4.
  const uint8_t m[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(twofish::RSMultiply(m), 0xA402A401u);
}

// Published Twofish vectors, run through the shared machinery with the published
// odd-subkey rule and round layout: everything but the kit's two differences.
TEST(TwofishCore, PublishedVectors) {
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  };
  const Case cases[] = {
      {"00000000000000000000000000000000", "00000000000000000000000000000000",
       "9F589F5CF6122C32B6BFEC2F2AE8C35A"},
      {"00000000000000000000000000000000", "9F589F5CF6122C32B6BFEC2F2AE8C35A",
       "D491DB16E7B1C39E86CB086B789F5419"},
      {"9F589F5CF6122C32B6BFEC2F2AE8C35A", "D491DB16E7B1C39E86CB086B789F5419",
       "019F9809DE1711858FAAC3A3BA20FBC3"},
      {"0123456789ABCDEFFEDCBA98765432100011223344556677", "00000000000000000000000000000000",
       "CFD1D2E5A9BE9CDF501F13B892BD2248"},
      {"0123456789ABCDEFFEDCBA987654321000112233445566778899AABBCCDDEEFF",
       "00000000000000000000000000000000", "37527BE0052334B89F0CFCCAE87CFA20"},
  };
  for (const Case& c : cases) {
    const Schedule s = Build(FromHex(c.key), twofish::OddSubkeys::Published);
    std::vector<uint8_t> block = FromHex(c.plain);
    twofish::EncryptBlock<8, 4>(s.k, s.t, block.data());
    EXPECT_EQ(test::Hex(block), c.cipher) << c.key;
    twofish::DecryptBlock<8, 4>(s.k, s.t, block.data());
    EXPECT_EQ(test::Hex(block), c.plain) << c.key;
  }
}

TEST(Twofish, OddSubkeysShiftBRightAndEvenOnesAreUnchanged) {
  const std::vector<uint8_t> key = FromHex("0123456789ABCDEFFEDCBA98765432100011223344556677");
  const Schedule published = Build(key, twofish::OddSubkeys::Published);
  const Schedule variant = Build(key, twofish::OddSubkeys::ShiftRight);
  EXPECT_EQ(std::memcmp(published.t, variant.t, sizeof published.t), 0);
  for (int i = 0; i < 20; ++i) {
    // From K[2i] = A + B and ROR(K[2i+1], 9) = A + 2B recover A and B.
    const uint32_t sum = published.k[2 * i];
    const uint32_t sum2 = std::rotr(published.k[2 * i + 1], 9);
    const uint32_t b = sum2 - sum, a = sum - b;
    EXPECT_EQ(variant.k[2 * i], sum) << i;
    EXPECT_EQ(variant.k[2 * i + 1], std::rotl(a + (b >> 1), 9)) << i;
  }
}

TEST(Twofish, CipherUsesTheVariantScheduleAndThirtyRounds) {
  const std::vector<uint8_t> key = FromHex("0123456789ABCDEFFEDCBA98765432100011223344556677");
  TEnc_Twofish tf;
  tf.Init(key.data(), 24, nullptr);
  const Schedule variant = Build(key, twofish::OddSubkeys::ShiftRight);
  EXPECT_EQ(std::memcmp(tf.KeySchedule(), variant.k, sizeof variant.k), 0);
  std::vector<uint8_t> a(16, 0x42), b(16, 0x42);
  tf.EncodeBlock(a.data());
  twofish::EncryptBlock<15, 2>(variant.k, variant.t, b.data());
  EXPECT_EQ(a, b);
  // Fifteen two-round cycles over K[8..39] differ from the published eight cycles.
  std::vector<uint8_t> c(16, 0x42);
  twofish::EncryptBlock<8, 4>(variant.k, variant.t, c.data());
  EXPECT_NE(a, c);
}

TEST(Twofish, KeysArePaddedTo16Or24Or32Bytes) {
  const std::vector<uint8_t> key = FromHex("000102030405060708090A0B0C0D0E0F10111213141516171819");
  const std::vector<uint8_t> plain(16, 7);
  auto encode = [&](const std::vector<uint8_t>& k, int32_t size) {
    TEnc_Twofish tf;
    tf.Init(k.data(), size, nullptr);
    std::vector<uint8_t> out(16);
    tf.EncodeBuffer(plain.data(), out.data(), 16);
    return out;
  };
  std::vector<uint8_t> padded17(24, 0), padded16(24, 0);
  std::copy(key.begin(), key.begin() + 17, padded17.begin());
  std::copy(key.begin(), key.begin() + 16, padded16.begin());
  // 17 bytes become 24 (the zero-padded 24-byte key); 16 bytes stay a 16-byte key.
  EXPECT_EQ(encode(key, 17), encode(padded17, 24));
  EXPECT_EQ(encode(key, 16), encode(padded16, 16));
  EXPECT_NE(encode(key, 16), encode(padded16, 24));
  // Short keys pad to 16, 25 bytes and more to 32.
  std::vector<uint8_t> padded5(16, 0), padded25(32, 0);
  std::copy(key.begin(), key.begin() + 5, padded5.begin());
  std::copy(key.begin(), key.begin() + 25, padded25.begin());
  EXPECT_EQ(encode(key, 5), encode(padded5, 16));
  EXPECT_EQ(encode(key, 25), encode(padded25, 32));
}

}  // namespace
}  // namespace kit
