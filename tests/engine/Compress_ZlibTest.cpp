// The "ZLIB" algorithm's framing, its fallback to raw bytes, corrupt input and
// progress.
#include "engine/Compress_Zlib.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "engine/TinyDBFormat.h"
#include "framework/MemoryStream.h"

namespace engine {
using framework::TMemoryStream;
namespace {

TMemoryStream StreamOf(const std::vector<uint8_t>& bytes) {
  TMemoryStream s;
  // An empty vector's data() may be null, so nothing is written for it.
  if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return s;
}

std::vector<uint8_t> RoundTrip(TCompAlgo_Zlib& z, const std::vector<uint8_t>& in,
                               std::vector<uint8_t>* packed = nullptr) {
  TMemoryStream src = StreamOf(in), mid, out;
  // A count of 0 means the whole stream here, not zero bytes.
  z.EncodeStream(src, mid, 0);
  if (packed) *packed = mid.Bytes();
  z.DecodeStream(mid, out, 0);
  return out.Bytes();
}

TEST(Compress_Zlib, Framing) {
  TCompAlgo_Zlib z(nullptr);
  std::vector<uint8_t> packed;

  EXPECT_TRUE(RoundTrip(z, {}, &packed).empty());
  EXPECT_TRUE(packed.empty());  // no prefix at all for empty input

  std::mt19937 gen(1);
  std::vector<uint8_t> random(5000);
  for (auto& b : random) b = static_cast<uint8_t>(gen());
  EXPECT_EQ(RoundTrip(z, random, &packed), random);
  // Random bytes don't shrink, so they are stored raw behind a four-byte prefix: 4 + 5000 = 5004.
  // The negative length, -5000, marks the raw form.
  ASSERT_EQ(packed.size(), 5004u);
  EXPECT_EQ(format::DecodeInt32(packed.data()), -5000);
  EXPECT_TRUE(std::equal(random.begin(), random.end(), packed.begin() + 4));

  const std::vector<uint8_t> zeros(100000, 0);
  EXPECT_EQ(RoundTrip(z, zeros, &packed), zeros);
  // A positive prefix is the unpacked length and marks compressed data.
  EXPECT_EQ(format::DecodeInt32(packed.data()), 100000);
  EXPECT_LT(packed.size(), 1000u);
  // What follows the prefix is a plain zlib stream with header and Adler-32.
  std::vector<uint8_t> inflated(100000);
  // uncompress takes the buffer's capacity in len and replaces it with the number of bytes
  // produced.
  uLongf len = inflated.size();
  ASSERT_EQ(uncompress(inflated.data(), &len, packed.data() + 4, packed.size() - 4), Z_OK);
  EXPECT_EQ(len, 100000u);
}

TEST(Compress_Zlib, LevelsAllReadBack) {
  // Equal bytes compress well, so a negative prefix here comes from the level and not from the
  // data.
  const std::vector<uint8_t> text(20000, 'a');
  for (uint8_t level : {0, 1, 2, 3, 4, 9}) {
    TCompAlgo_Zlib z(nullptr);
    z.SetLevel(level);
    EXPECT_EQ(z.GetLevel(), level);
    std::vector<uint8_t> packed;
    EXPECT_EQ(RoundTrip(z, text, &packed), text) << int(level);
    // Level 4 and above store without compressing, which is never shorter.
    EXPECT_EQ(format::DecodeInt32(packed.data()) < 0, level >= 4) << int(level);
  }
}

TEST(Compress_Zlib, CorruptInputRaisesWithoutAHugeResult) {
  TCompAlgo_Zlib z(nullptr);
  const std::vector<uint8_t> zeros(100000, 0);
  TMemoryStream src = StreamOf(zeros), packed, out;
  z.EncodeStream(src, packed, 0);

  std::vector<uint8_t> bad = packed.Bytes();
  // Bytes 0 to 3 are the prefix and 4 to 5 the zlib header, so byte 6 is the first of the deflate
  // data.
  bad[6] ^= 0x55;  // damage the deflate data
  TMemoryStream badStream = StreamOf(bad);
  EXPECT_ANY_THROW(z.DecodeStream(badStream, out, 0));

  // Eight bytes keep the prefix and header but only two bytes of deflate data, so the stream ends
  // long before the promised 100,000 bytes.
  std::vector<uint8_t> cut(packed.Bytes().begin(), packed.Bytes().begin() + 8);
  TMemoryStream cutStream = StreamOf(cut);
  EXPECT_THROW(z.DecodeStream(cutStream, out, 0), EStreamError);

  std::vector<uint8_t> huge = packed.Bytes();
  // The value is still positive, so it marks compressed data, and decoding must notice that the
  // content ends short of the claim.
  format::EncodeInt32(huge.data(), 0x7FFFFFFF);  // claims 2 GiB, holds 100,000 bytes
  TMemoryStream hugeStream = StreamOf(huge);
  EXPECT_THROW(z.DecodeStream(hugeStream, out, 0), EStreamError);

  TMemoryStream three = StreamOf({1, 2, 3});
  EXPECT_THROW(z.DecodeStream(three, out, 0), EStreamError);
}

TEST(Compress_Zlib, ProgressDuringLargeRuns) {
  std::mt19937 gen(3);
  std::vector<uint8_t> noisy(400000);
  // Four possible values carry two bits each, so 400,000 bytes pack to roughly 100,000.
  for (auto& b : noisy) b = static_cast<uint8_t>(gen() % 4);  // compresses, but not to nothing
  TCompAlgo_Zlib z(nullptr);
  std::vector<int32_t> enc, dec;
  z.OnEncodeProgress = [&](void*, int32_t p) { enc.push_back(p); };
  z.OnDecodeProgress = [&](void*, int32_t p) { dec.push_back(p); };
  EXPECT_EQ(RoundTrip(z, noisy), noisy);
  ASSERT_FALSE(enc.empty());
  ASSERT_FALSE(dec.empty());
  // Equal neighbours pass, but percentages may not fall, so a closing 0 after a higher value, as
  // the ciphers send, would fail here.
  EXPECT_TRUE(std::is_sorted(enc.begin(), enc.end()));
  EXPECT_TRUE(std::is_sorted(dec.begin(), dec.end()));
  EXPECT_LE(enc.back(), 100);
  EXPECT_LE(dec.back(), 100);
}

}  // namespace
}  // namespace engine
