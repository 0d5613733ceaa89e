/*
 * Tests TEnc_Gost mainly through a hash built on top of it. GostHash cuts a message into 32-byte
 * blocks and passes them, then the length and the checksum, through Step, which enciphers four
 * 8-byte pieces with a newly keyed cipher each. A digest therefore matches only if key setup and
 * block encoding are both right. All wide values are byte arrays worked on byte by byte, so the
 * helpers don't depend on the host's byte order.
 */
#include "kit/Enc_Gost.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "kit/KitTestUtil.h"

namespace kit {
namespace {

// 256-bit values as 32 bytes, least significant first.
using Block256 = std::array<uint8_t, 32>;

Block256 Xor(const Block256& a, const Block256& b) {
  Block256 r;
  for (int i = 0; i < 32; ++i) r[i] = a[i] ^ b[i];
  return r;
}

// Moves the value down by one 8-byte word and puts the XOR of the two lowest words on top.
Block256 A(const Block256& y) {
  Block256 r;
  for (int i = 0; i < 24; ++i) r[i] = y[i + 8];
  for (int i = 0; i < 8; ++i) r[24 + i] = y[i] ^ y[i + 8];
  return r;
}

// Transposes the bytes as a 4 by 8 table: byte 8 * i + k goes to i + 4 * k, so for i = 1 and k = 2
// byte 10 goes to place 9.
Block256 P(const Block256& y) {
  Block256 r;
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 8; ++k) r[i + 4 * k] = y[8 * i + k];
  return r;
}

// One step of a shift register of sixteen 2-byte words: all move down by one, and the new top word
// is the XOR of words 0, 1, 2, 3, 12 and 15.
Block256 Psi(const Block256& y) {
  Block256 r;
  std::memcpy(r.data(), y.data() + 2, 30);
  for (int b = 0; b < 2; ++b)
    r[30 + b] = y[0 + b] ^ y[2 + b] ^ y[4 + b] ^ y[6 + b] ^ y[24 + b] ^ y[30 + b];
  return r;
}

// The step function of the GOST R 34.11-94 hash, whose published test vectors use
// the test parameter S-boxes; its four encipherments run on TEnc_Gost.
Block256 Step(const Block256& h, const Block256& m) {
  Block256 c3{};
  const std::vector<uint8_t> c3be =
      test::FromHex("ff00ffff000000ffff0000ff00ffff0000ff00ff00ff00ffff00ff00ff00ff00");
  // The constant is written most significant byte first, so it is reversed into the order of
  // Block256.
  for (int i = 0; i < 32; ++i) c3[i] = c3be[31 - i];
  Block256 u = h, v = m, s{};
  for (int j = 0; j < 4; ++j) {
    // The first key comes from h and m unchanged. Later rounds advance u and v first, and c3
    // enters only at j = 2.
    if (j > 0) {
      u = A(u);
      if (j == 2) u = Xor(u, c3);
      v = A(A(v));
    }
    const Block256 key = P(Xor(u, v));
    TEnc_Gost gost;
    gost.Init(key.data(), 32, nullptr);
    std::memcpy(s.data() + 8 * j, h.data() + 8 * j, 8);
    gost.EncodeBlock(s.data() + 8 * j);
  }
  Block256 x = s;
  for (int i = 0; i < 12; ++i) x = Psi(x);
  x = Psi(Xor(m, x));
  x = Xor(h, x);
  for (int i = 0; i < 61; ++i) x = Psi(x);
  return x;
}

// Adds modulo 2^256. The carry never exceeds 1, since 255 + 255 + 1 = 511, and the one out of the
// top byte is dropped.
void Add(Block256& sum, const Block256& m) {
  unsigned carry = 0;
  for (int i = 0; i < 32; ++i) {
    carry += sum[i] + m[i];
    sum[i] = static_cast<uint8_t>(carry);
    carry >>= 8;
  }
}

std::string GostHash(const std::string& message) {
  Block256 h{}, sigma{}, length{};
  size_t pos = 0;
  // The strict comparison leaves a message of exactly 32 bytes to the branch below, where it fills
  // the block without padding. With 50 bytes, 32 are taken here and 18 there.
  while (message.size() - pos > 32) {
    Block256 m;
    std::memcpy(m.data(), message.data() + pos, 32);
    h = Step(h, m);
    Add(sigma, m);
    pos += 32;
  }
  // The last, zero-padded block; the empty message has none.
  if (pos < message.size()) {
    Block256 last{};
    std::memcpy(last.data(), message.data() + pos, message.size() - pos);
    h = Step(h, last);
    Add(sigma, last);
  }
  const uint64_t bits = message.size() * 8;
  // The length counts bits, lowest byte first: 50 bytes are 400 bits, stored as 0x90, 0x01. It is
  // not added to sigma.
  for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(bits >> (8 * i));
  h = Step(h, length);
  h = Step(h, sigma);
  return test::Hex(std::vector<uint8_t>(h.begin(), h.end()));
}

TEST(Gost, PublishedHashVectorsWithTheTestParameterSBoxes) {
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      {"", "CE85B99CC46752FFFEE35CAB9A7B0278ABB4C2D2055CFF685AF4912C49490F8D"},
      {"This is message, length=32 bytes",
       "B1C466D37519B82E8319819FF32595E047A28CB6F83EFF1C6916A815A637FFFA"},
      {"Suppose the original message has length = 50 bytes",
       "471ABA57A60A770D3A76130635C1FBEA4EF14DE51F78B4AE57DD893B62F55208"},
  };
  for (const Case& c : cases) EXPECT_EQ(GostHash(c.message), c.digest) << c.message;
}

TEST(Gost, ShortKeysAreZeroFilled) {
  // The initializer zeroes the other 27 bytes, so b gets by hand the filled key that a must build
  // for itself.
  uint8_t key[32] = {1, 2, 3, 4, 5};
  TEnc_Gost a, b;
  a.Init(key, 5, nullptr);
  b.Init(key, 32, nullptr);
  EXPECT_EQ(BytesToHex(a.Vector(), 8), BytesToHex(b.Vector(), 8));
  // The schedule is the key itself.
  EXPECT_EQ(BytesToHex(a.KeySchedule(), 32), BytesToHex(key, 32));
}

}  // namespace
}  // namespace kit
