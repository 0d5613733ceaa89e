/*
 * Checks the layer that the digest classes share: the conversion of bytes to hex and to a
 * base64-like text, the forms of DigestText, and the behaviour expected of a digest class whatever
 * its algorithm. Plain tests pin the text forms with fixed values, mostly through THash_SHA. The
 * parameterized HashContract suite gets a THashClass pointer, creates objects through it and
 * compares their hex digests with OneShot, which hashes the same message in a single Update. Each
 * run follows the order Init, Update, Final, and only then reads the digest.
 */
#include "kit/HashBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "kit/Hash_CheckSum.h"
#include "kit/Hash_MD.h"
#include "kit/Hash_RipeMD.h"
#include "kit/Hash_SHA.h"
#include "kit/KitTestUtil.h"

namespace kit {
namespace {

using test::FromHex;

TEST(HashTextForms, Base64LikeDropsTrailingZeroPieces) {
  struct Case {
    const char* hex;
    const char* text;
  };
  // The 6-bit pieces of a group that are zero at its end vanish, while the '=' signs still depend
  // on the byte count. 0x40 splits into 16 and 0, so "QA==" shrinks to "Q==", and ff0000 gives
  // "/w" without its "AA". A leading group of zeros yields nothing, as 00000041 shows, but zeros
  // before a non-zero piece stay: 000001 is "AAAB".
  const Case cases[] = {
      {"616263", "YWJj"}, {"41", "QQ=="},     {"40", "Q=="}, {"00000041", "QQ=="}, {"ff0000", "/w"},
      {"000000", ""},     {"000001", "AAAB"}, {"", ""},      {"4142", "QUI="},     {"4000", "Q="},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = FromHex(c.hex);
    EXPECT_EQ(BytesToBase64(bytes.data(), static_cast<int32_t>(bytes.size())), c.text) << c.hex;
  }
}

TEST(HashTextForms, HexIsUpperCaseHighNibbleFirst) {
  const uint8_t bytes[] = {0x0A, 0xFF, 0x10};
  EXPECT_EQ(BytesToHex(bytes, 2), "0AFF");
  EXPECT_EQ(BytesToHex(bytes, 3), "0AFF10");
  EXPECT_EQ(BytesToHex(bytes, 0), "");
}

TEST(HashTextForms, NullDataAndNegativeSizes) {
  // Null data gives empty text even though the size claims five bytes.
  EXPECT_EQ(BytesToHex(nullptr, 5), "");
  EXPECT_EQ(BytesToBase64(nullptr, 5), "");
  // A negative size stands for the zero-terminated text.
  EXPECT_EQ(BytesToHex("ab", -1), "6162");
  EXPECT_EQ(BytesToBase64("abc", -1), "YWJj");
}

TEST(DigestText, FormatsOfAShaDigest) {
  THash_SHA sha;
  sha.Init();
  sha.Update("abc", 3);
  sha.Final();
  EXPECT_EQ(DefaultDigestFormat, 64);
  // Format 0 selects the default format.
  EXPECT_EQ(sha.DigestText(0), sha.DigestText(64));
  // The digest ends in F8 80, whose pieces are 62, 8 and 0. The last one is dropped, so the text
  // ends in "+I=" rather than "+IA=" and has 27 characters instead of 28.
  EXPECT_EQ(sha.DigestText(64), "AWS4qRTNKl50xPf/CCxNl/Ht+I=");
  EXPECT_EQ(sha.DigestText(16), "0164B8A914CD2A5E74C4F7FF082C4D97F1EDF880");
  // Format 7 returns the digest bytes themselves, so the string may hold zeros and its size must
  // come from size(), not from a terminator.
  const std::string raw = sha.DigestText(7);
  ASSERT_EQ(raw.size(), 20u);
  EXPECT_EQ(BytesToHex(raw.data(), 20), sha.DigestText(16));
}

TEST(DigestText, HashTextAndHashBufferFillTheTarget) {
  uint8_t digest[20] = {};
  EXPECT_EQ(THash::HashText(THash_SHA::Class(), digest, "abc"), "AWS4qRTNKl50xPf/CCxNl/Ht+I=");
  EXPECT_EQ(BytesToHex(digest, 20), "0164B8A914CD2A5E74C4F7FF082C4D97F1EDF880");
  // The target is optional: with null, the text is still returned.
  EXPECT_EQ(THash::HashText(THash_SHA::Class(), nullptr, "abc"), "AWS4qRTNKl50xPf/CCxNl/Ht+I=");

  uint32_t crc = 0;
  // The four digest bytes are written straight over the integer, so the comparison reads them in
  // the host's byte order.
  THash::HashBuffer(THash_CRC32::Class(), &crc, "123456789", 9);
  EXPECT_EQ(crc, 0xCBF43926u);
}

TEST(DigestText, BaseClassHasNoDigest) {
  THash base;
  base.Init();
  base.Update("abc", 3);
  base.Final();
  EXPECT_EQ(base.DigestSize(), 0);
  EXPECT_EQ(base.DigestText(0), "");
  EXPECT_EQ(THash::HashText(THash::Class(), nullptr, "abc"), "");
}

// The same contract for every digest class.
class HashContract : public ::testing::TestWithParam<const THashClass*> {};

std::vector<uint8_t> Message(size_t n) {
  std::vector<uint8_t> m(n);
  // Seeding with the length makes the message repeatable: equal sizes give equal bytes.
  std::mt19937 rng(static_cast<uint32_t>(n));
  for (auto& b : m) b = static_cast<uint8_t>(rng());
  return m;
}

std::string OneShot(const THashClass& cls, const std::vector<uint8_t>& m) {
  auto h = cls.Create();
  h->Init();
  h->Update(m.data(), static_cast<int32_t>(m.size()));
  h->Final();
  return h->DigestText(16);
}

TEST_P(HashContract, SplitUpdatesEqualOneUpdate) {
  const THashClass& cls = *GetParam();
  // XOR32 restarts its odd-length rule on every call, so only even pieces agree.
  const bool evenPiecesOnly = &cls == &THash_XOR32::Class();
  const std::vector<uint8_t> m = Message(200);
  // The pieces of each split must add up to 200, the message size. The first split leaves a
  // 64-byte block one byte full, completes it with 63, then crosses a block boundary; the last
  // surrounds the data with empty updates.
  const std::vector<std::vector<int>> splits = {{1, 63, 100, 36}, {64, 64, 72}, {0, 200, 0}};
  for (const auto& split : splits) {
    // The split that starts with 1 is the only one with odd pieces.
    if (evenPiecesOnly && split[0] == 1) continue;
    auto h = cls.Create();
    h->Init();
    int offset = 0;
    for (int piece : split) {
      h->Update(m.data() + offset, piece);
      offset += piece;
    }
    h->Final();
    EXPECT_EQ(h->DigestText(16), OneShot(cls, m)) << cls.ClassName << " split " << split[0];
  }
}

TEST_P(HashContract, InitStartsOverAndSizeZeroChangesNothing) {
  const THashClass& cls = *GetParam();
  const std::vector<uint8_t> m = Message(100);
  auto h = cls.Create();
  h->Init();
  // These bytes must leave no trace: the second Init has to discard both the running state and
  // anything buffered.
  h->Update("garbage", 7);
  h->Init();
  h->Update(m.data(), 0);
  h->Update(nullptr, 0);
  h->Update(m.data(), 100);
  h->Final();
  EXPECT_EQ(h->DigestText(16), OneShot(cls, m));
  EXPECT_EQ(h->DigestSize(), cls.DigestSize);
  EXPECT_EQ(h->DigestText(16).size(), 2u * cls.DigestSize);
}

TEST_P(HashContract, DestructionWipesTheDigest) {
  const THashClass& cls = *GetParam();
  alignas(std::max_align_t) unsigned char storage[512];
  std::unique_ptr<THash> probe = cls.Create();
  ASSERT_LE(sizeof(*probe), sizeof storage);
  // Build an object of the class in storage we keep, so that its bytes can be
  // inspected after the destructor has run.
  THash* h = nullptr;
  if (&cls == &THash_MD4::Class()) h = new (storage) THash_MD4;
  if (&cls == &THash_RipeMD160::Class()) h = new (storage) THash_RipeMD160;
  if (&cls == &THash_SHA::Class()) h = new (storage) THash_SHA;
  if (&cls == &THash_XOR32::Class()) h = new (storage) THash_XOR32;
  if (&cls == &THash_CRC32::Class()) h = new (storage) THash_CRC32;
  // A class added to the suite below also needs a branch above, or the test stops here.
  ASSERT_NE(h, nullptr);
  h->Init();
  h->Update("abcdefgh", 8);
  h->Final();
  const uint8_t* digest = h->DigestBytes();
  const std::string before = BytesToHex(digest, cls.DigestSize);
  // A digest that was already zero would make the check after destruction meaningless.
  ASSERT_NE(before, std::string(2 * cls.DigestSize, '0'));
  h->~THash();
  EXPECT_EQ(BytesToHex(digest, cls.DigestSize), std::string(2 * cls.DigestSize, '0'));
}

// The class name becomes the test name suffix, so it must be unique and use only characters that
// GoogleTest accepts in names.
INSTANTIATE_TEST_SUITE_P(AllDigests, HashContract,
                         ::testing::Values(&THash_MD4::Class(), &THash_RipeMD160::Class(),
                                           &THash_SHA::Class(), &THash_XOR32::Class(),
                                           &THash_CRC32::Class()),
                         [](const auto& info) { return std::string(info.param->ClassName); });

}  // namespace
}  // namespace kit
