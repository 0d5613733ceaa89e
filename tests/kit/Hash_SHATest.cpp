#include "kit/Hash_SHA.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/KitTestUtil.h"

namespace kit {
namespace {

TEST(SHA0, PublishedVectors) {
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
