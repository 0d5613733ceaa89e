#include "kit/Enc_Blowfish.h"

#include <gtest/gtest.h>

#include <vector>

#include "kit/KitTestUtil.h"

namespace kit {
namespace {

using test::FromHex;

// Single-block vectors published with the cipher (key, plaintext, ciphertext).
TEST(Blowfish, PublishedSingleBlockVectors) {
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  };
  const Case cases[] = {
      {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
      {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
      {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
      {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
      {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
      {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
      {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
      {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
      // Variable key lengths.
      {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
      {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210", "05044B62FA52D080"},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> key = FromHex(c.key);
    std::vector<uint8_t> block = FromHex(c.plain);
    TEnc_Blowfish bf;
    bf.Init(key.data(), static_cast<int32_t>(key.size()), nullptr);
    bf.EncodeBlock(block.data());
    EXPECT_EQ(test::Hex(block), c.cipher) << c.key;
    bf.DecodeBlock(block.data());
    EXPECT_EQ(test::Hex(block), c.plain) << c.key;

    // The same through ECB buffers.
    bf.SetMode(CipherMode::ECB);
    std::vector<uint8_t> out(8);
    const std::vector<uint8_t> plain = FromHex(c.plain);
    const std::vector<uint8_t> cipherBlock = FromHex(c.cipher);
    bf.EncodeBuffer(plain.data(), out.data(), 8);
    EXPECT_EQ(test::Hex(out), c.cipher) << c.key;

    // Nine copies deciphered in one buffer and as a batch of blocks, so that every
    // lane of the side-by-side decipherment sees the vector.
    std::vector<uint8_t> many;
    for (int i = 0; i < 9; ++i) many.insert(many.end(), cipherBlock.begin(), cipherBlock.end());
    std::vector<uint8_t> batch = many;
    bf.DecodeBuffer(many.data(), many.data(), static_cast<int32_t>(many.size()));
    std::vector<TCodingUnit> units;
    for (int i = 0; i < 9; ++i) units.push_back({batch.data() + 8 * i, batch.data() + 8 * i, 8});
    bf.DecodeBuffers(units.data(), 9);
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ(BytesToHex(many.data() + 8 * i, 8), c.plain) << c.key << " block " << i;
      EXPECT_EQ(BytesToHex(batch.data() + 8 * i, 8), c.plain) << c.key << " block " << i;
    }
  }
}

TEST(Blowfish, EmptyKeyKeepsTheInitialPArray) {
  // The vector of a cipher keyed with no bytes is deterministic and usable.
  TEnc_Blowfish a, b;
  a.Init(nullptr, 0, nullptr);
  b.Init("", 0, nullptr);
  EXPECT_TRUE(a.Keyed());
  EXPECT_EQ(BytesToHex(a.Vector(), 8), BytesToHex(b.Vector(), 8));
}

}  // namespace
}  // namespace kit
