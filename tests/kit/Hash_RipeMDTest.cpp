/*
 * Compares RIPEMD-160 digests with known values, hashing each message in one Update on a fresh
 * object through test::HexDigest.
 */
#include "kit/Hash_RipeMD.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/KitTestUtil.h"

namespace kit {
namespace {

TEST(RipeMD160, DesignersSuite) {
  // The message is a std::string so that the million-character case can be built at run time. That
  // message is exactly 15625 blocks of 64 bytes, which leaves only padding for the end.
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      {"", "9C1185A5C5E9FC54612808977EE8F548B2258D31"},
      {"a", "0BDC9D2D256B3EE9DAAE347BE6F4DC835A467FFE"},
      {"abc", "8EB208F7E05D987A9B044A8E98C6B087F15A0BFC"},
      {"message digest", "5D0689EF49D2FAE572B881B123A85FFA21595F36"},
      {"abcdefghijklmnopqrstuvwxyz", "F71C27109C692C1B56BBDCEB5B9D2865B3708DBC"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "12A053384A9C0C88E405A06C27DCF49ADA62EB2B"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "B0E20B6E3116640286ED3A87A5713079B21F5189"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "9B752E45573D4B39F4DBD3323CAB82BF63326BFB"},
      {std::string(1000000, 'a'), "52783243C1697BDBE16D37F97F68F08325DC1528"},
  };
  // The failure text shows at most 20 characters, which keeps the million-character message out of
  // the log.
  for (const Case& c : cases)
    EXPECT_EQ(test::HexDigest(THash_RipeMD160::Class(), c.message), c.digest)
        << c.message.substr(0, 20);
}

}  // namespace
}  // namespace kit
