#include "kit/Hash_SHA.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "kit/KitTestUtil.h"

namespace kit {
namespace {

// Every compression path runs the same vectors; paths the processor lacks are skipped.
class SHA0Paths : public testing::TestWithParam<SHA0Path> {
 protected:
  void SetUp() override {
    if (!SelectSHA0Path(GetParam())) GTEST_SKIP() << "path not available here";
  }
  void TearDown() override { SelectSHA0Path(SHA0Path::Fastest); }
};

std::string PathName(const testing::TestParamInfo<SHA0Path>& info) {
  static const char* const kNames[] = {"Fastest", "Portable", "SSE2", "AVX2"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(All, SHA0Paths,
                         testing::Values(SHA0Path::Portable, SHA0Path::SSE2, SHA0Path::AVX2),
                         PathName);

TEST_P(SHA0Paths, PublishedVectors) {
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      {"", "F96CEA198AD1DD5617AC084A3D92C6107708C0EF"},
      {"abc", "0164B8A914CD2A5E74C4F7FF082C4D97F1EDF880"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "D2516EE1ACFA5BAF33DFC1C471E438449EF134C8"},
      {std::string(1000000, 'a'), "3232AFFA48628A26653B5AAA44541FD90D690603"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(test::HexDigest(THash_SHA::Class(), c.message), c.digest) << c.message.substr(0, 20);
}

// Varied data from an unaligned start, in pieces that leave the buffer part-full, so that
// blocks come both from the caller's memory and from the object's buffer.
std::string DigestInPieces() {
  std::string data(5000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 2654435761u >> 11);
  THash_SHA h;
  h.Init();
  for (size_t at = 1, piece = 1; at < data.size(); at += piece, piece = piece * 3 % 701)
    h.Update(data.data() + at, static_cast<int32_t>(std::min(piece, data.size() - at)));
  h.Final();
  return BytesToHex(h.DigestBytes(), 20);
}

TEST_P(SHA0Paths, AgreesWithThePortablePathOnVariedData) {
  const std::string digest = DigestInPieces();
  SelectSHA0Path(SHA0Path::Portable);
  EXPECT_EQ(digest, DigestInPieces());
}

TEST(SHA0, IsNotSha1) {
  // SHA-1 of "abc" would be A9993E36...; the schedule of SHA-0 has no rotation.
  EXPECT_NE(test::HexDigest(THash_SHA::Class(), "abc").substr(0, 8), "A9993E36");
}

class SettableSHA : public THash_SHA {
 public:
  void SetCount(int32_t count) { count_ = count; }
};

TEST(SHA0, BigEndianLengthFieldCarriesOnlyTheLow32Bits) {
  SettableSHA h;
  h.Init();
  h.SetCount(int32_t{1} << 29);
  h.Final();
  EXPECT_EQ(BytesToHex(h.DigestBytes(), 20), test::HexDigest(THash_SHA::Class(), ""));
}

}  // namespace
}  // namespace kit
