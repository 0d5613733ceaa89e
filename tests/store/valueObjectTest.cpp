// The reserved-name rule and the text helpers it is built from.
#include "store/valueObject.h"

#include <gtest/gtest.h>

namespace store {
namespace {

TEST(valueObjectTest, ReservedNamesIgnoreAsciiCaseAndControlBlanks) {
  struct Case {
    const char* name;
    bool reserved;
  } cases[] = {
      {"Downloading", true},
      {"downloaded", true},
      {"DELETED", true},
      {" \tDownLoaded \r\n", true},
      {"\x01"
       "deleted\x1f",
       true},
      {"Download", false},
      {"downloaded2", false},
      {"down loaded", false},
      {"", false},
      // Only ASCII letters are lowered: a fullwidth or Latin-1 lookalike stays ordinary.
      {"D\xc3\x96wnloaded", false},
      {"\xef\xbc\xa4"
       "eleted",
       false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsReservedCategoryName(c.name), c.reserved) << c.name;
}

TEST(valueObjectTest, TrimmedTakesCodesUpTo32FromBothEndsOnly) {
  EXPECT_EQ(Trimmed(" \x01 a b \x20\x1f"), "a b");
  EXPECT_EQ(Trimmed("\x21"
                    "a"),
            "\x21"
            "a");
  EXPECT_EQ(Trimmed("   "), "");
  EXPECT_EQ(AsciiLower("AbZ\xc3\x84@["), "abz\xc3\x84@[");
}

TEST(valueObjectTest, NewObjectsAreZeroAndEmpty) {
  const TCategoryObject c;
  EXPECT_EQ(c.Id, 0);
  EXPECT_EQ(c.ParentId, 0);
  EXPECT_EQ(c.Level, 0);
  EXPECT_TRUE(c.Name.empty() && c.Path.empty() && c.Comment.empty());
}

}  // namespace
}  // namespace store
