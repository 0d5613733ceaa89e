// Owned collections: change reports bracketed by updates, index checks, refused assignment.
#include "framework/OwnedCollection.h"

#include <gtest/gtest.h>

#include "framework/Errors.h"

namespace framework {
namespace {

// ClassName gives "TItem", not the C++ name; the assignment test below expects that text in its
// message.
class TestItem : public TNamedItem {
 public:
  const char* ClassName() const override { return "TItem"; }
};

class Items : public TOwnedCollection {
 public:
  using TOwnedCollection::TOwnedCollection;
  TNamedItem& Add() { return AddItem(std::make_unique<TestItem>()); }
};

TEST(OwnedCollectionTest, ChangesAreReportedOncePerOutermostUpdate) {
  Items items(nullptr);
  int changes = 0;
  items.OnChange = [&](TOwnedCollection&) { ++changes; };
  items.Add().SetName("a");
  // Outside an update each change is reported by itself: one for Add, one for SetName.
  EXPECT_EQ(changes, 2);
  items.BeginUpdate();
  items.BeginUpdate();
  items.Add();
  items.Item(1).SetName("b");
  items.EndUpdate();
  // The inner EndUpdate must stay silent. Only the outer one reports, once for both the added item
  // and its name, so 2 becomes 3.
  EXPECT_EQ(changes, 2);
  items.EndUpdate();
  EXPECT_EQ(changes, 3);
  items.Delete(0);
  // With item 0 deleted, "b" moves down from index 1 to 0.
  EXPECT_EQ(items.Item(0).Name(), "b");
  EXPECT_EQ(items.Item(0).Index(), 0);
  EXPECT_EQ(changes, 4);
}

TEST(OwnedCollectionTest, BadIndexAndForeignAssignAreRefused) {
  Items items(nullptr);
  items.Add();
  try {
    // With one item only index 0 is valid, so 1 is the first index past the end.
    items.Item(1);
    FAIL() << "index 1 of 1 item read";
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (1)");
  }
  EXPECT_THROW(items.Delete(-1), EListError);
  TestItem other;
  try {
    items.Item(0).Assign(other);
    FAIL() << "the base class took another item's values";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a TItem to a TItem");
  }
}

}  // namespace
}  // namespace framework
