// The table dataset over real database files: open by name with the password,
// walking, field access, inserts, edits, deletes and key searches.
#include "engine/TinyTable.h"

#include <gtest/gtest.h>

#include "DataSetTestSupport.h"
#include "engine/TinyTableIO.h"

namespace {

using namespace dataset_test;
using engine::TTinyTable;

class TinyTableTest : public ::testing::Test {
 protected:
  void SetUp() override { CreateCategoryDb(path_); }
  TempDir dir_;
  std::string path_ = dir_.File("moviro.dat");
};

TEST_F(TinyTableTest, AppendsWalksAndReadsFields) {
  TTinyTable t(nullptr);
  OpenTable(t, path_);
  EXPECT_EQ(t.RecNo(), 0);
  EXPECT_TRUE(t.Eof());
  EXPECT_TRUE(t.IsEmpty());
  AppendCategory(t, 2, "Downloaded");
  AppendCategory(t, 1, "Downloading");
  t.AppendRecord(
      {int64_t{3}, int64_t{0}, int64_t{0}, std::string("Deleted"), std::string("c:\\x\\")});
  EXPECT_EQ(t.RecordCount(), 3);
  EXPECT_EQ(Ids(t), (std::vector<int64_t>{2, 1, 3}));  // no index: physical order
  t.Close();

  OpenTable(t, path_, "category", "ById");
  EXPECT_EQ(t.RecNo(), 1);
  EXPECT_EQ(Ids(t), (std::vector<int64_t>{1, 2, 3}));
  t.Last();
  EXPECT_EQ(t.FieldByName("name").AsString(), "Deleted");
  EXPECT_EQ(t.FieldByName("path").AsString(), "c:\\x\\");
  EXPECT_EQ(t.FieldByName("ID").AsInteger(), 3);
  EXPECT_EQ(t.FieldByName("ext_bool_1").AsBoolean(), false);
  EXPECT_FALSE(t.FieldByName("comment").IsNull());
  EXPECT_EQ(t.RecNo(), 3);
  t.Prior();
  EXPECT_EQ(t.FieldByName("id").AsString(), "2");
  EXPECT_THROW(t.FieldByName("nope"), engine::EDatabaseError);
}

TEST_F(TinyTableTest, EditPostCancelAndDelete) {
  TTinyTable t(nullptr);
  OpenTable(t, path_, "category", "ById");
  for (int id : {5, 1, 3}) AppendCategory(t, id, "n" + std::to_string(id));
  ASSERT_TRUE(t.FindKey("ById", {int64_t{3}}));
  t.Edit();
  t.FieldByName("id").SetAsLargeInt(9);  // moves to the end of the index
  t.Post();
  EXPECT_EQ(t.FieldByName("name").AsString(), "n3");
  EXPECT_EQ(t.RecNo(), 3);
  EXPECT_EQ(Ids(t), (std::vector<int64_t>{1, 5, 9}));

  t.First();
  t.Edit();
  t.FieldByName("name").SetAsString("changed");
  t.Cancel();
  EXPECT_EQ(t.FieldByName("name").AsString(), "n1");
  EXPECT_EQ(t.State(), framework::dsBrowse);

  t.Last();
  t.Delete();  // the last record: the cursor goes to the new last one
  EXPECT_EQ(t.FieldByName("id").AsLargeInt(), 5);
  t.First();
  t.Delete();
  EXPECT_EQ(t.FieldByName("id").AsLargeInt(), 5);
  t.Delete();  // the only record
  EXPECT_TRUE(t.IsEmpty());
  EXPECT_EQ(t.RecordCount(), 0);
  EXPECT_EQ(t.RecNo(), 0);
  t.Close();
  OpenTable(t, path_);
  EXPECT_EQ(t.RecordCount(), 0);
}

TEST_F(TinyTableTest, FindKeyCases) {
  TTinyTable t(nullptr);
  OpenTable(t, path_);
  EXPECT_FALSE(t.FindKey("ById", {int64_t{1}}));  // empty table
  EXPECT_THROW(t.FindKey("NoSuchIndex", {int64_t{1}}), engine::EDatabaseError);
  for (int id : {4, 2, 6, 2}) AppendCategory(t, id, "n" + std::to_string(id));
  struct Case {
    std::string index;  // active index
    int64_t id;
    bool found;
  } cases[] = {{"", 6, true}, {"ById", 2, true}, {"ById", 3, false}, {"", 7, false}};
  for (const Case& c : cases) {
    t.SetIndexName(c.index);
    t.Last();
    const int32_t before = t.RecNo();
    EXPECT_EQ(t.FindKey("byid", {c.id, std::string("extra value ignored")}), c.found) << c.id;
    if (c.found)
      EXPECT_EQ(t.FieldByName("id").AsLargeInt(), c.id);
    else
      EXPECT_EQ(t.RecNo(), before);
  }
  t.SetIndexName("ById");
  ASSERT_TRUE(t.FindKey("ById", {int64_t{2}}));
  EXPECT_EQ(t.RecNo(), 1);  // the first of two equal keys
}

TEST_F(TinyTableTest, InsertWithoutIndexGoesToTheEndAndKeepsTheCursor) {
  TTinyTable t(nullptr);
  OpenTable(t, path_);
  for (int id : {1, 2, 3}) AppendCategory(t, id, "x");
  t.First();
  t.Next();
  t.Insert();
  t.FieldByName("id").SetAsLargeInt(10);
  t.Post();
  EXPECT_EQ(t.RecNo(), 2);
  EXPECT_EQ(t.FieldByName("id").AsLargeInt(), 2);
  EXPECT_EQ(Ids(t), (std::vector<int64_t>{1, 2, 3, 10}));
}

TEST_F(TinyTableTest, OpenErrors) {
  TTinyTable t(nullptr);
  t.SetDatabaseName(path_);
  t.SetTableName("missing");
  t.SetPassword(kPassword);
  try {
    t.Open();
    FAIL();
  } catch (const engine::EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "表“missing”未找到");
  }
  EXPECT_FALSE(t.Active());
  EXPECT_EQ(t.Database(), nullptr);
  EXPECT_EQ(engine::Session().FindDatabase(path_), nullptr);  // the temporary database is gone
}

}  // namespace
