/*
 * Checks the in-memory definition lists for fields and indexes without opening a database. Items
 * are added to a list, named, looked up by name and copied from one another, and the list reports
 * changes of its items through OnChange.
 */
#include "engine/EngineServicesEnvironment.h"
#include "engine/TinyDefs.h"

#include <gtest/gtest.h>

#include "engine/DatabaseError.h"

namespace engine {
namespace {

TEST(TinyDefsTest, UnnamedItemsAreNamedAfterClassAndPosition) {
  TTinyFieldDefs fields(nullptr);
  fields.Add();
  fields.Add().SetName("id");
  TTinyIndexDefs indexes(nullptr);
  indexes.Add().SetName("a");
  indexes.Add().SetName("b");
  indexes.Add();
  // The number is the one-based position, not a count of unnamed items: the third index becomes
  // TinyI3 although both before it have names.
  EXPECT_EQ(fields.Items(0).Name(), "TinyF1");
  EXPECT_EQ(fields.Items(1).Name(), "id");
  EXPECT_EQ(indexes.Items(2).Name(), "TinyI3");
  EXPECT_EQ(fields.Items(0).FieldType, 0);
  EXPECT_EQ(fields.Items(0).FieldSize, 0);
  EXPECT_EQ(indexes.Items(0).Options, 0);
}

TEST(TinyDefsTest, IndexOfIgnoresCase) {
  TTinyFieldDefs fields(nullptr);
  fields.Add().SetName("parent_id");
  fields.Add().SetName("name");
  EXPECT_EQ(fields.IndexOf("NAME"), 1);
  EXPECT_EQ(fields.IndexOf("Parent_ID"), 0);
  // -1 means no item has the name.
  EXPECT_EQ(fields.IndexOf("missing"), -1);
}

TEST(TinyDefsTest, AssignCopiesEverythingWithOneChange) {
  TTinyFieldDefs fields(nullptr);
  TTinyFieldDef& target = fields.Add();
  TTinyFieldDefs others(nullptr);
  TTinyFieldDef& source = others.Add();
  source.SetName("caption");
  source.FieldType = 1;
  source.FieldSize = 64;
  source.DataProcessMode = 2;
  int changes = 0;
  // The handler is attached after the items are set up, so it counts only what Assign reports:
  // four copied values, one notification.
  fields.OnChange = [&](TOwnedCollection&) { ++changes; };
  target.Assign(source);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(target.Name(), "caption");
  EXPECT_EQ(target.FieldType, 1);
  EXPECT_EQ(target.FieldSize, 64);
  EXPECT_EQ(target.DataProcessMode, 2);

  TTinyIndexDefs indexes(nullptr);
  TTinyIndexDef& index = indexes.Add();
  // This item belongs to no list, and copying from it works all the same.
  TTinyIndexDef other;
  other.SetName("ix");
  other.Options = tiUnique | tiDescending;
  other.FieldIdxes = {2, 0};
  index.Assign(other);
  EXPECT_EQ(index.Name(), "ix");
  EXPECT_EQ(index.Options, tiUnique | tiDescending);
  EXPECT_EQ(index.FieldIdxes, (TIntegerAry{2, 0}));
  // A field definition is no valid source for an index definition, so the copy raises.
  EXPECT_THROW(index.Assign(source), EDatabaseError);
}

}  // namespace
}  // namespace engine
