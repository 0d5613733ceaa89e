/*
 * Pins down the basic conversions: GUIDs and strings to their COM forms and back, and failing
 * HRESULTs to EComError. The text conversions are run both ways, so a change to one side shows up
 * against the other.
 */
#include "com/Types.h"

#include <gtest/gtest.h>

namespace com {
namespace {

TEST(ComTypesTest, GuidTextRoundTripsAndKeepsByteOrder) {
  const GUID g = MakeGuid("{0448c37c-5aec-4d81-B0BE-566C6D64EC38}");
  EXPECT_EQ(g.Data1, 0x0448C37Cu);
  EXPECT_EQ(g.Data2, 0x5AEC);
  EXPECT_EQ(g.Data3, 0x4D81);
  // Data4 takes the last two groups byte by byte in text order, so it starts with B0 and ends with
  // 38.
  EXPECT_EQ(g.Data4[0], 0xB0);
  EXPECT_EQ(g.Data4[7], 0x38);
  EXPECT_EQ(GuidToString(g), "{0448C37C-5AEC-4D81-B0BE-566C6D64EC38}");
  EXPECT_EQ(ParseGuid(GuidToString(g)), g);
}

TEST(ComTypesTest, MalformedGuidTextsAreRejected) {
  for (const char* text :
       {"", "0448C37C-5AEC-4D81-B0BE-566C6D64EC38", "{0448C37C-5AEC-4D81-B0BE-566C6D64EC3}",
        "{0448C37C-5AEC-4D81-B0BE-566C6D64EC3G}", "{0448C37C_5AEC-4D81-B0BE-566C6D64EC38}",
        "{0448C37C-5AEC-4D81-B0BE-566C6D64EC38"})
    EXPECT_FALSE(ParseGuid(text).has_value()) << text;
}

TEST(ComTypesTest, BstrConversionKeepsNonAsciiText) {
  const std::string text = "信息 (Moviro) ✓ 𝄞";
  const BSTR wide = ToBstr(text);
  // The text up to the last blank takes 14 units and the final character two.
  EXPECT_EQ(wide.size(), 16u);  // the last character takes a surrogate pair
  EXPECT_EQ(FromBstr(wide), text);
}

TEST(ComTypesTest, CheckHresultRaisesOnlyForFailures) {
  EXPECT_NO_THROW(CheckHresult(S_OK, "x"));
  // S_FALSE is a success code although it is not S_OK, so it must not raise.
  EXPECT_NO_THROW(CheckHresult(S_FALSE, "x"));
  try {
    CheckHresult(E_NOINTERFACE, "QueryInterface");
    FAIL();
  } catch (const EComError& e) {
    EXPECT_EQ(e.Code(), E_NOINTERFACE);
    EXPECT_STREQ(e.what(), "QueryInterface failed (0x80004002)");
  }
}

}  // namespace
}  // namespace com
