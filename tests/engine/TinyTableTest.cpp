// The table dataset over real database files: open by name with the password,
// walking, field access, inserts, edits, deletes and key searches.
#include "engine/TinyTable.h"

#include <gtest/gtest.h>

#include "DataSetTestSupport.h"
#include "engine/TinyTableIO.h"
#include "framework/DataSource.h"
#include "framework/DateTime.h"

#include <cmath>

namespace {

using namespace dataset_test;
using engine::TTinyTable;

// Each test gets a new fixture object, so SetUp gives it a new database file holding an empty
// "category" table with a "ById" index. Changes made by one test never reach another.
class TinyTableTest : public ::testing::Test {
 protected:
  void SetUp() override { CreateCategoryDb(path_); }
  // Must stay declared before path_: members are initialised in declaration order, and the
  // initialiser of path_ calls dir_.File.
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

  // The same three records, stored as 2, 1, 3, are now walked by key. Opening puts the cursor on
  // the first record of that order.
  OpenTable(t, path_, "category", "ById");
  EXPECT_EQ(t.RecNo(), 1);
  EXPECT_EQ(Ids(t), (std::vector<int64_t>{1, 2, 3}));
  t.Last();
  EXPECT_EQ(t.FieldByName("name").AsString(), "Deleted");
  EXPECT_EQ(t.FieldByName("path").AsString(), "c:\\x\\");
  // The field was created as "id", so this also shows that field names are looked up without
  // regard to case.
  EXPECT_EQ(t.FieldByName("ID").AsInteger(), 3);
  EXPECT_EQ(t.FieldByName("ext_bool_1").AsBoolean(), false);
  EXPECT_FALSE(t.FieldByName("comment").IsNull());
  EXPECT_EQ(t.RecNo(), 3);
  t.Prior();
  EXPECT_EQ(t.FieldByName("id").AsString(), "2");
  // An unknown name throws rather than giving back a null field, so callers can chain on the
  // result of FieldByName.
  EXPECT_THROW(t.FieldByName("nope"), engine::EDatabaseError);
}

TEST_F(TinyTableTest, EditPostCancelAndDelete) {
  TTinyTable t(nullptr);
  OpenTable(t, path_, "category", "ById");
  // Added out of key order, so the index view 1, 3, 5 differs from the stored order 5, 1, 3.
  for (int id : {5, 1, 3}) AppendCategory(t, id, "n" + std::to_string(id));
  ASSERT_TRUE(t.FindKey("ById", {int64_t{3}}));
  t.Edit();
  t.FieldByName("id").SetAsLargeInt(9);  // moves to the end of the index
  t.Post();
  // The cursor follows the edited record, not its old place: the view goes from 1, 3, 5 to 1, 5, 9
  // and the record moves from position 2 to 3, keeping its name "n3".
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
  // The view is 1, 5 here. Deleting the first record leaves the cursor at position 1, where the
  // next record, 5, has moved up.
  t.First();
  t.Delete();
  EXPECT_EQ(t.FieldByName("id").AsLargeInt(), 5);
  t.Delete();  // the only record
  EXPECT_TRUE(t.IsEmpty());
  EXPECT_EQ(t.RecordCount(), 0);
  EXPECT_EQ(t.RecNo(), 0);
  t.Close();
  // A new open reads the file again, so this shows the deletes were stored and not just dropped
  // from the view.
  OpenTable(t, path_);
  EXPECT_EQ(t.RecordCount(), 0);
}

TEST_F(TinyTableTest, FindKeyCases) {
  TTinyTable t(nullptr);
  OpenTable(t, path_);
  EXPECT_FALSE(t.FindKey("ById", {int64_t{1}}));  // empty table
  EXPECT_THROW(t.FindKey("NoSuchIndex", {int64_t{1}}), engine::EDatabaseError);
  // Key 2 is added twice, which "ById" accepts as it is not unique. The stored order is 4, 2, 6, 2
  // and the index order is 2, 2, 4, 6.
  for (int id : {4, 2, 6, 2}) AppendCategory(t, id, "n" + std::to_string(id));
  // The index in a case only sets the order of the view. The search goes through "ById" in each
  // case, so the rows with an empty name show that a key can be found while the view is in stored
  // order.
  struct Case {
    std::string index;  // active index
    int64_t id;
    bool found;
  } cases[] = {{"", 6, true}, {"ById", 2, true}, {"ById", 3, false}, {"", 7, false}};
  for (const Case& c : cases) {
    t.SetIndexName(c.index);
    // Starts the search from a known place, record 4 of 4. In the first case that is the second
    // record with key 2, and the search for 6 must move the cursor away from it. In the cases that
    // find nothing it must stay there.
    t.Last();
    const int32_t before = t.RecNo();
    // The index name matches in any letter case. The index has a single key field, so the second
    // value has nothing to be compared with and must not spoil the match.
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
  // First and Next put the cursor on position 2, so a cursor that merely went to the first or the
  // last record after the post would be noticed.
  t.First();
  t.Next();
  t.Insert();
  t.FieldByName("id").SetAsLargeInt(10);
  t.Post();
  // The new record lands at position 4, yet the cursor shows position 2 again. Code that wants to
  // go on with a record inserted this way has to look it up, unlike after Append or with an active
  // index.
  EXPECT_EQ(t.RecNo(), 2);
  EXPECT_EQ(t.FieldByName("id").AsLargeInt(), 2);
  EXPECT_EQ(Ids(t), (std::vector<int64_t>{1, 2, 3, 10}));
}

TEST_F(TinyTableTest, APostedRecordShowsWhatTheFileHolds) {
  // After a post the record shows the values the table stored: the
  // auto-increment number it gave and a text cut to the field's size, the
  // same as a read of the file once the table is opened again.
  {
    engine::TTinyDatabase db(nullptr);
    db.SetDatabaseName(path_);
    db.SetPassword(table_test::kPassword);
    ASSERT_TRUE(db.CreateTable("numbered", {engine::NewFieldItem("n", engine::ftAutoInc),
                                            engine::NewFieldItem("t", engine::ftString, 8)}));
    ASSERT_TRUE(db.CreateIndex("numbered", "ByN", 0, {"n"}));
    db.Close();
  }
  // Joins number and text as "n:text", so one string comparison covers both the generated value
  // and the cut text.
  const auto shown = [](TTinyTable& t) {
    return t.FieldByName("n").AsString() + ":" + t.FieldByName("t").AsString();
  };
  // Both passes add to the same table, which holds three records after the first and six after the
  // second. The second pass posts without an index, where the new record's place in the view is
  // found in another way.
  for (const char* index : {"ByN", ""}) {
    SCOPED_TRACE(index);
    std::vector<std::string> posted;
    TTinyTable t(nullptr);
    OpenTable(t, path_, "numbered", index);
    for (const char* text : {"short", "exactly8", "longer than eight"}) {
      t.Append();
      t.FieldByName("t").SetAsString(text);
      t.Post();
      // Taken right after Post, before the cursor moves or the table is closed, so it is the
      // posted record as the dataset shows it and not a later read of the file.
      posted.push_back(shown(t));
    }
    t.Close();
    OpenTable(t, path_, "numbered", "ByN");
    std::vector<std::string> read;
    for (t.First(); !t.Eof(); t.Next()) read.push_back(shown(t));
    ASSERT_EQ(read.size() % 3, 0u);
    // The numbers grow with each post, so in "ByN" order the last three records are the ones this
    // pass added, whatever an earlier pass left before them.
    EXPECT_EQ(std::vector<std::string>(read.end() - 3, read.end()), posted);
    // Comparing from the colon on keeps the check free of the generated number. The field holds 8
    // characters, so "longer than eight" is cut after the "t" of "than".
    EXPECT_EQ(posted.back().substr(posted.back().find(':')), ":longer t");
  }
}

TEST_F(TinyTableTest, OpenErrors) {
  TTinyTable t(nullptr);
  t.SetDatabaseName(path_);
  t.SetTableName("missing");
  t.SetPassword(kPassword);
  // A try block is used instead of EXPECT_THROW because the message is checked too, with the
  // table's name inside it. FAIL covers an Open that returns normally.
  try {
    t.Open();
    FAIL();
  } catch (const engine::EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "表“missing”未找到");
  }
  // A failed open must leave nothing half done: the table is inactive and holds no database.
  EXPECT_FALSE(t.Active());
  EXPECT_EQ(t.Database(), nullptr);
  EXPECT_EQ(engine::Session().FindDatabase(path_), nullptr);  // the temporary database is gone
}

TEST_F(TinyTableTest, NewRecordDefaultsForDatesAndTimes) {
  {
    engine::TTinyDatabase db(nullptr);
    db.SetDatabaseName(path_);
    db.SetPassword(kPassword);
    ASSERT_TRUE(db.CreateTable("times", {engine::NewFieldItem("d", engine::ftDate),
                                         engine::NewFieldItem("t", engine::ftTime),
                                         engine::NewFieldItem("dt", engine::ftDateTime),
                                         engine::NewFieldItem("memo", engine::ftMemo)}));
  }
  TTinyTable t(nullptr);
  OpenTable(t, path_, "times");
  // Insert fills "d" and "t" from the clock, so the expected values can't be fixed. Reading the
  // same session clock just before and just after gives the range they must fall in. The whole
  // part of such a value is the day and the fraction is the time of day.
  const double before = framework::Now(engine::Sessions().Clock());
  t.Insert();
  const double after = framework::Now(engine::Sessions().Clock());
  EXPECT_GE(t.FieldByName("d").AsDateTime(), std::floor(before));
  EXPECT_LE(t.FieldByName("d").AsDateTime(), std::floor(after));
  const double time = t.FieldByName("t").AsDateTime();
  // Values are in days, so the tolerance of 1e-3 is about 86 seconds.
  EXPECT_GE(time, before - std::floor(before) - 1e-3);
  EXPECT_LE(time, after - std::floor(after) + 1e-3);
  // Unlike "d" and "t", a date-time field starts at zero. Zero is day 1899-12-30 at midnight, and
  // the text leaves out a time of midnight.
  EXPECT_EQ(t.FieldByName("dt").AsDateTime(), 0.0);
  EXPECT_EQ(t.FieldByName("dt").AsString(), "1899-12-30");

  // Blob data goes through blob streams only.
  char raw[16];
  try {
    t.FieldByName("memo").GetData(raw);
    FAIL();
  } catch (const engine::EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "常规错误");
  }
  // The refused GetData has not ended the insert: the same new record takes its values here and is
  // posted below. Text access to the memo works where raw access does not.
  t.FieldByName("memo").SetAsString("a long note");
  t.FieldByName("dt").SetAsString("2024-02-29 13:45:10");
  t.Post();
  t.Close();
  OpenTable(t, path_, "times");
  EXPECT_EQ(t.FieldByName("memo").AsString(), "a long note");
  EXPECT_EQ(t.FieldByName("dt").AsString(), "2024-02-29 13:45:10");
}

TEST_F(TinyTableTest, FailedPostStaysInInsertModeAndOnPostErrorSeesIt) {
  {
    engine::TTinyDatabase db(nullptr);
    db.SetDatabaseName(path_);
    db.SetPassword(kPassword);
    ASSERT_TRUE(db.CreateTable("u", {engine::NewFieldItem("id", engine::ftInteger)}));
    ASSERT_TRUE(db.CreateIndex("u", "UId", engine::tiUnique, {"id"}));
  }
  TTinyTable t(nullptr);
  std::vector<std::string> seen;
  // The handler runs while the dataset is still in insert mode, so it can look at the record that
  // was refused. With daFail the error then goes on to the caller of Post.
  t.OnPostError = [&](framework::TDataSet& ds, framework::EDatabaseError& e,
                      framework::TDataAction& action) {
    seen.push_back(e.what());
    EXPECT_EQ(ds.State(), framework::dsInsert);
    action = framework::daFail;
  };
  OpenTable(t, path_, "u");
  t.AppendRecord({int32_t{1}});
  t.Append();
  t.FieldByName("id").SetAsInteger(1);
  EXPECT_THROW(t.Post(), engine::EDatabaseError);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].find("无效的唯一字段值"), std::string::npos);
  EXPECT_EQ(t.State(), framework::dsInsert);
  // The refused record is still in the edit buffer, so changing the key from 1 to 2 is enough to
  // post it. The final count of 2 shows the refused attempt stored nothing.
  t.FieldByName("id").SetAsInteger(2);
  t.Post();
  EXPECT_EQ(t.RecordCount(), 2);
}

TEST_F(TinyTableTest, EventsInTheirOrder) {
  TTinyTable t(nullptr);
  std::vector<std::string> log;
  // The handlers keep a reference to the log and the bare name pointer, so the log must outlive
  // their use and the names must be string literals.
  auto note = [&log](const char* name) {
    return [&log, name](framework::TDataSet&) { log.push_back(name); };
  };
  t.BeforeOpen = note("BeforeOpen");
  t.AfterOpen = note("AfterOpen");
  t.BeforeInsert = note("BeforeInsert");
  t.AfterInsert = note("AfterInsert");
  t.OnNewRecord = note("OnNewRecord");
  t.BeforePost = note("BeforePost");
  t.AfterPost = note("AfterPost");
  t.BeforeEdit = note("BeforeEdit");
  t.AfterEdit = note("AfterEdit");
  t.BeforeCancel = note("BeforeCancel");
  t.AfterCancel = note("AfterCancel");
  t.BeforeDelete = note("BeforeDelete");
  t.AfterDelete = note("AfterDelete");
  t.BeforeScroll = note("BeforeScroll");
  t.AfterScroll = note("AfterScroll");
  t.BeforeClose = note("BeforeClose");
  t.AfterClose = note("AfterClose");
  // Opened only after the handlers are set, as otherwise the two open events would be missed.
  OpenTable(t, path_);
  t.Append();
  t.FieldByName("id").SetAsInteger(1);
  t.Post();
  t.Edit();
  t.Cancel();
  t.Delete();
  t.Close();
  // Append and Delete move the cursor, so their scroll events are nested: BeforeScroll comes after
  // BeforeInsert or BeforeDelete, and AfterScroll comes last. Post, Edit and Cancel log only their
  // own pair here, and setting a field logs nothing.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "BeforeOpen", "AfterOpen", "BeforeInsert", "BeforeScroll", "OnNewRecord",
                     "AfterInsert", "AfterScroll", "BeforePost", "AfterPost", "BeforeEdit",
                     "AfterEdit", "BeforeCancel", "AfterCancel", "BeforeDelete", "BeforeScroll",
                     "AfterDelete", "AfterScroll", "BeforeClose", "AfterClose"}));
}

TEST_F(TinyTableTest, BookmarksRecNoAndClearing) {
  TTinyTable t(nullptr);
  OpenTable(t, path_, "category", "ById");
  for (int id : {1, 2, 3, 4}) AppendCategory(t, id, "n");
  t.SetRecNo(3);
  EXPECT_EQ(t.FieldByName("id").AsInteger(), 3);
  framework::TBookmark mark = t.GetBookmark();
  t.First();
  t.GotoBookmark(mark);
  EXPECT_EQ(t.FieldByName("id").AsInteger(), 3);
  t.SetRecNo(0);  // names no record: ignored
  t.SetRecNo(9);
  EXPECT_EQ(t.RecNo(), 3);
  t.Edit();
  t.FieldByName("name").Clear();  // a data field keeps its value
  EXPECT_EQ(t.FieldByName("name").AsString(), "n");
  t.Cancel();
  // The cursor is still on record 3, the bookmarked one. Afterwards position 3 holds record 4, but
  // the bookmark names a record and not a position, so going to it throws instead of landing on
  // the neighbour.
  t.Delete();
  try {
    t.GotoBookmark(mark);
    FAIL();
  } catch (const engine::EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "书签未找到");
  }
}

TEST_F(TinyTableTest, DataSourceFollowsTheTable) {
  TTinyTable t(nullptr);
  framework::TDataSource source(nullptr);
  source.SetDataSet(&t);
  std::vector<framework::TDataSetState> states;
  int changes = 0;
  source.OnStateChange = [&](framework::TDataSource& s) { states.push_back(s.State()); };
  source.OnDataChange = [&](framework::TDataSource&, framework::TField*) { ++changes; };
  OpenTable(t, path_);
  AppendCategory(t, 1, "a");
  t.DisableControls();
  // Counted after DisableControls, so the append and the move that follow must add nothing, and
  // EnableControls must make up for them with exactly one change.
  const int before = changes;
  AppendCategory(t, 2, "b");
  t.First();
  EXPECT_EQ(changes, before);
  t.EnableControls();
  EXPECT_EQ(changes, before + 1);
  t.Close();
  // Opening gives browse, the first append gives insert and then browse, and closing gives
  // inactive. The second append ran with controls disabled, so its insert and browse are not in
  // the list.
  EXPECT_EQ(states,
            (std::vector<framework::TDataSetState>{framework::dsBrowse, framework::dsInsert,
                                                   framework::dsBrowse, framework::dsInactive}));
}

TEST_F(TinyTableTest, OwnWritesKeepTheViewWithoutReloading) {
  TTinyTable t(nullptr);
  OpenTable(t, path_, "category", "ById");
  AppendCategory(t, 1, "a");
  // Read after the first append, so whatever opening and the first write do to the version is
  // already counted.
  const uint64_t version = t.TableIO()->ListsVersion();
  AppendCategory(t, 2, "b");
  t.Edit();
  // Key 2 becomes 0, which moves the record from the end of the index to its start. The version
  // must hold through a reordering, not just through an append and a delete.
  t.FieldByName("id").SetAsInteger(0);
  t.Post();
  t.Delete();
  EXPECT_EQ(t.TableIO()->ListsVersion(), version);
}

TEST(TinyTableMoviroDbTest, OpensWalksSearchesEditsAndDeletesWhatTheToolWrote) {
  TempDir dir;
  const std::string db = "'" + dir.File("tool.dat") + "'";
  std::string out;
  ASSERT_EQ(table_test::RunMoviroDb("create " + db + " --encrypt Blowfish", &out), 0) << out;
  // The tool builds its own "category" table with other fields than the fixture's, which is why
  // this test does not use the fixture.
  ASSERT_EQ(
      table_test::RunMoviroDb(
          "create-table " + db + " category id:Largeint name:String:64 memo:Memo flag:Boolean",
          &out),
      0)
      << out;
  ASSERT_EQ(table_test::RunMoviroDb("create-index " + db + " category ById id", &out), 0) << out;
  ASSERT_EQ(table_test::RunMoviroDb(
                "insert " + db +
                    " category --json '[{\"id\":3,\"name\":\"c\",\"memo\":\"bm90ZQ==\"},"
                    "{\"id\":1,\"name\":\"a\",\"flag\":true},{\"id\":2,\"name\":\"b\"}]'",
                &out),
            0)
      << out;

  TTinyTable t(nullptr);
  OpenTable(t, dir.File("tool.dat"), "category", "ById");
  EXPECT_EQ(Ids(t), (std::vector<int64_t>{1, 2, 3}));
  ASSERT_TRUE(t.FindKey("ById", {int64_t{3}}));
  // The tool was given this memo in encoded form. The table must show the plain text.
  EXPECT_EQ(t.FieldByName("memo").AsString(), "note");
  t.Edit();
  t.FieldByName("name").SetAsString("changed");
  t.Post();
  ASSERT_TRUE(t.FindKey("ById", {int64_t{1}}));
  EXPECT_TRUE(t.FieldByName("flag").AsBoolean());
  t.Delete();
  // The table is closed before the tool checks and dumps the file.
  t.Close();
  ASSERT_EQ(table_test::RunMoviroDb("check " + db, &out), 0) << out;
  ASSERT_EQ(table_test::RunMoviroDb("dump " + db + " category --json", &out), 0) << out;
  EXPECT_NE(out.find("changed"), std::string::npos) << out;
  // The search includes the quotes, since a bare letter a would also be found in "name" and
  // "changed".
  EXPECT_EQ(out.find("\"a\""), std::string::npos) << out;
}

// A detail table hears its master through the master link.
class DetailTable : public TTinyTable {
 public:
  using TTinyTable::TTinyTable;
  // The overrides only count the calls and do not pass them on to the base class, so the detail's
  // own view is left alone.
  int changes = 0, disables = 0;

 protected:
  void MasterChanged() override { ++changes; }
  void MasterDisabled() override { ++disables; }
};

TEST_F(TinyTableTest, MasterLinkTellsTheDetail) {
  TTinyTable master(nullptr);
  OpenTable(master, path_, "category", "ById");
  for (int id : {1, 2}) AppendCategory(master, id, "m");
  framework::TDataSource source(nullptr);
  source.SetDataSet(&master);
  DetailTable detail(nullptr);
  OpenTable(detail, path_);
  detail.SetMasterFields("id");
  detail.SetMasterSource(&source);
  const int afterLink = detail.changes;
  // Setting the source already notifies the detail. Only a lower bound is checked, so later checks
  // compare with the count taken here.
  EXPECT_GE(afterLink, 1);
  master.First();
  master.Next();
  EXPECT_GT(detail.changes, afterLink);
  framework::TDataSource own(nullptr);
  own.SetDataSet(&detail);
  try {
    // The source "own" shows the detail itself, so taking it as master would close a loop and is
    // refused.
    detail.SetMasterSource(&own);
    FAIL();
  } catch (const engine::EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "不允许循环数据链");
  }
  const int disables = detail.disables;
  // The refused source has not replaced the earlier one: closing the old master still reaches the
  // detail, exactly once.
  master.Close();
  EXPECT_EQ(detail.disables, disables + 1);
}

}  // namespace
