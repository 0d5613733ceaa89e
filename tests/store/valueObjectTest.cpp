// The reserved-name rule and new value objects.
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

TEST(valueObjectTest, NewObjectsAreZeroAndEmpty) {
  const TCategoryObject c;
  EXPECT_EQ(c.Id, 0);
  EXPECT_EQ(c.ParentId, 0);
  EXPECT_EQ(c.Level, 0);
  EXPECT_TRUE(c.Name.empty() && c.Path.empty() && c.Comment.empty());
}

}  // namespace
}  // namespace store
