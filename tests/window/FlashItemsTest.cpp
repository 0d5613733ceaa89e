// The item list's index check.
#include "window/FlashItems.h"

#include <gtest/gtest.h>

namespace window {
namespace {

// Checks that a one-item list accepts index 0 and raises EListError for 1, just past the end, and
// for -1.
TEST(FlashItemsTest, IndexOutsideListRaisesWithIndexInText) {
  FlashItems items;
  items.Add("a");
  EXPECT_EQ(items.Items(0).Url, "a");
  try {
    items.Items(1);
    FAIL();
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (1)");
  }
  EXPECT_THROW(items.Items(-1), EListError);
}

}  // namespace
}  // namespace window
