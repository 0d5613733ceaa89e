// The table dataset's filters, Locate and Lookup, find-first/next/prior/last
// and master ranges, over real database files.
#include <gtest/gtest.h>

#include "DataSetTestSupport.h"
#include "engine/TinyTable.h"
#include "framework/DataSource.h"
#include "platform/doubles/FixedLocale.h"

namespace {

using namespace dataset_test;
using engine::TTinyTable;
using framework::TVariant;

// Each test gets its own temporary database with six category rows and three indexes: ById, the
// case-blind ByName and ByParent. The expected id lists in the tests all follow from the rows in
// SetUp.
class TinyTableFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateCategoryDb(path_);
    {
      engine::TTinyDatabase db(nullptr);
      db.SetDatabaseName(path_);
      db.SetPassword(kPassword);
      ASSERT_TRUE(db.CreateIndex("category", "ByName", engine::tiCaseInsensitive, {"name"}));
      ASSERT_TRUE(db.CreateIndex("category", "ByParent", 0, {"parent_id"}));
      // The database object is closed and gone before the table opens the same file, so both
      // indexes already exist when the rows are appended.
      db.Close();
    }
    TTinyTable t(nullptr);
    OpenTable(t, path_);
    const struct {
      int64_t id, parent, level;
      const char* name;
    } rows[] = {{1, 0, 1, "Alpha"}, {2, 1, 2, "beta"},  {3, 1, 1, "Apple"},
                {4, 0, 1, "axe"},   {5, 4, 2, "Delta"}, {6, 0, 1, "Echo"}};
    for (const auto& r : rows) {
      t.Append();
      t.FieldByName("id").SetAsLargeInt(r.id);
      t.FieldByName("parent_id").SetAsLargeInt(r.parent);
      t.FieldByName("level").SetAsLargeInt(r.level);
      t.FieldByName("name").SetAsString(r.name);
      t.Post();
    }
  }

  // The locale is set before opening, so text comparison does not depend on the machine's own
  // settings.
  void Open(TTinyTable& t, const std::string& index = "ById") {
    t.SetLocale(locale_);
    OpenTable(t, path_, "category", index);
  }

  TempDir dir_;
  std::string path_ = dir_.File("moviro.dat");
  platform::FixedLocale locale_;
};

TEST_F(TinyTableFilterTest, FilterTextHandlerAndOptions) {
  TTinyTable t(nullptr);
  Open(t);
  // Brackets around a field name are optional, as the next filter shows. Echo has level 1 too but
  // fails the LIKE, which leaves 1, 3 and 4.
  t.SetFilter("[level] = 1 AND UPPER([name]) LIKE 'A%'");
  t.SetFiltered(true);
  EXPECT_EQ(Ids(t), (std::vector<int64_t>{1, 3, 4}));
  t.SetFilter("name LIKE 'a%'");
  EXPECT_EQ(Ids(t), (std::vector<int64_t>{4}));
  // New filter text and new options take effect at once, without a Refresh.
  t.SetFilterOptions(framework::foCaseInsensitive);
  EXPECT_EQ(Ids(t), (std::vector<int64_t>{1, 3, 4}));
  // The handler works together with the text: a record must pass both, so 3 drops out of 1, 3, 4.
  // It is assigned as a plain member, and the Refresh below makes the view apply it.
  t.OnFilterRecord = [](framework::TDataSet& ds, bool& accept) {
    accept = ds.FieldByName("id").AsLargeInt() != 3;
  };
  t.Refresh();
  EXPECT_EQ(Ids(t), (std::vector<int64_t>{1, 4}));
  t.SetFilter("");
  t.Refresh();
  // With the text empty the handler alone still filters, hence every id but 3.
  EXPECT_EQ(Ids(t), (std::vector<int64_t>{1, 2, 4, 5, 6}));
  t.SetFiltered(false);
  EXPECT_EQ(t.RecordCount(), 6);
}

TEST_F(TinyTableFilterTest, BadFilterTextChangesNothing) {
  TTinyTable t(nullptr);
  Open(t);
  t.SetFilter("level = 2");
  t.SetFiltered(true);
  // The first text is a syntax error, the second names an unknown field. Both raise before the old
  // filter is replaced, so text and view stay as they were.
  EXPECT_THROW(t.SetFilter("level ="), engine::EDatabaseError);
  EXPECT_THROW(t.SetFilter("nosuch = 1"), engine::EDatabaseError);
  EXPECT_EQ(t.Filter(), "level = 2");
  EXPECT_EQ(Ids(t), (std::vector<int64_t>{2, 5}));
}

TEST_F(TinyTableFilterTest, SwitchingFilteredMovesToTheFirstRecordAndAcceptAllKeepsTheList) {
  TTinyTable t(nullptr);
  Open(t);
  t.Last();
  t.SetFilter("id > 0");
  t.SetFiltered(true);
  // The cursor was on the last record; switching the filter on or off puts it back on the first,
  // even when the set of records is the same.
  EXPECT_EQ(t.RecNo(), 1);
  EXPECT_EQ(Ids(t), (std::vector<int64_t>{1, 2, 3, 4, 5, 6}));
  t.Last();
  t.SetFiltered(false);
  EXPECT_EQ(t.RecNo(), 1);
  EXPECT_EQ(t.FieldByName("id").AsLargeInt(), 1);
  // progress reaches every record
  std::vector<int32_t> percents;
  t.OnFilterProgress = [&](void*, int32_t p) { percents.push_back(p); };
  int hourGlass = 0;
  // Busy adds 1 and idle adds 10, so the 11 expected below stands for one call of each.
  engine::SetHourGlassHook([&](bool busy) { hourGlass += busy ? 1 : 10; });
  t.SetFiltered(true);
  // The hook is global and its lambda refers to a local variable, so it must be removed before the
  // test returns.
  engine::SetHourGlassHook(nullptr);
  // The percentage is that of the records already done, rounded: 1 of 6 gives 17, 5 of 6 gives 83.
  // 100 is not reported.
  EXPECT_EQ(percents, (std::vector<int32_t>{0, 17, 33, 50, 67, 83}));
  EXPECT_EQ(hourGlass, 11);
}

TEST_F(TinyTableFilterTest, NewRecordStaysVisibleUntilTheFilterRunsAgain) {
  TTinyTable t(nullptr);
  Open(t);
  t.SetFilter("level = 2");
  t.SetFiltered(true);
  EXPECT_EQ(t.RecordCount(), 2);
  AppendCategory(t, 7, "Zulu");  // level 0
  // The filter is not run on a posted record, so the view grows from 2 to 3 and the cursor stays
  // on the new one until Refresh drops it.
  EXPECT_EQ(t.RecordCount(), 3);
  EXPECT_EQ(t.FieldByName("id").AsLargeInt(), 7);
  t.Refresh();
  EXPECT_EQ(Ids(t), (std::vector<int64_t>{2, 5}));
}

TEST_F(TinyTableFilterTest, LocateByIndexOrByScan) {
  TTinyTable t(nullptr);
  Open(t);
  using framework::loCaseInsensitive;
  using framework::loPartialKey;
  struct Case {
    const char* fields;
    std::vector<TVariant> values;
    framework::TLocateOptions options;
    int64_t id;  // 0: not found
  };
  // Field names may be separated by a semicolon or a comma, with one value per field in the same
  // order. The partial key "Ap" finds Apple, while without loPartialKey the same text finds
  // nothing.
  const Case cases[] = {
      {"name", {std::string("alpha")}, loCaseInsensitive, 1},  // the case-blind index
      {"name", {std::string("alpha")}, 0, 0},                  // scan, exact case
      {"name", {std::string("Delta")}, 0, 5},
      {"name", {std::string("AP")}, loCaseInsensitive | loPartialKey, 3},
      {"name", {std::string("Ap")}, loPartialKey, 3},
      {"name", {std::string("Ap")}, 0, 0},
      {"id", {int64_t{4}}, 0, 4},  // ById
      {"id", {int64_t{9}}, 0, 0},
      {"parent_id;level", {int64_t{1}, int64_t{1}}, 0, 3},  // no index on both
      {"level,name", {int64_t{2}, std::string("BETA")}, loCaseInsensitive, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    // Starting each case from id 1 makes the failed ones checkable: the cursor must still be there
    // afterwards.
    t.First();
    const bool found = t.Locate(c.fields, c.values, c.options);
    EXPECT_EQ(found, c.id != 0);
    EXPECT_EQ(t.FieldByName("id").AsLargeInt(), c.id != 0 ? c.id : 1);  // else the cursor stays
  }
  // only within the view
  t.SetFilter("level = 2");
  t.SetFiltered(true);
  // Id 1 exists in the table but has level 1, so the filtered view does not offer it.
  EXPECT_FALSE(t.Locate("id", TVariant{int64_t{1}}, 0));
  EXPECT_TRUE(t.Locate("id", TVariant{int64_t{5}}, 0));
}

TEST_F(TinyTableFilterTest, LookupLeavesTheCursor) {
  TTinyTable t(nullptr);
  Open(t);
  t.Last();
  EXPECT_EQ(std::get<std::string>(t.Lookup("id", {int64_t{3}}, "name")), "Apple");
  // A lookup without a match gives a null variant instead of raising.
  EXPECT_TRUE(framework::VarIsNull(t.Lookup("id", {int64_t{30}}, "name")));
  EXPECT_EQ(t.FieldByName("id").AsLargeInt(), 6);
}

TEST_F(TinyTableFilterTest, FindFirstNextPriorLast) {
  TTinyTable t(nullptr);
  Open(t);
  // Filtered stays off. The Find methods use the filter text only to choose where to stop, here at
  // ids 1, 3, 4 and 6, and step over the others.
  t.SetFilter("level = 1");
  ASSERT_TRUE(t.FindFirst());
  EXPECT_EQ(t.FieldByName("id").AsLargeInt(), 1);
  ASSERT_TRUE(t.FindNext());
  EXPECT_EQ(t.FieldByName("id").AsLargeInt(), 3);
  ASSERT_TRUE(t.FindLast());
  EXPECT_EQ(t.FieldByName("id").AsLargeInt(), 6);
  // A failed search returns false, clears Found and leaves the cursor on id 6, so FindPrior
  // continues from there.
  EXPECT_FALSE(t.FindNext());
  EXPECT_FALSE(t.Found());
  EXPECT_EQ(t.FieldByName("id").AsLargeInt(), 6);
  ASSERT_TRUE(t.FindPrior());
  EXPECT_EQ(t.FieldByName("id").AsLargeInt(), 4);
  EXPECT_EQ(t.RecordCount(), 6);  // the view is not narrowed
}

TEST_F(TinyTableFilterTest, MasterRange) {
  TTinyTable master(nullptr);
  Open(master);
  framework::TDataSource source(nullptr);
  source.SetDataSet(&master);
  TTinyTable detail(nullptr);
  Open(detail, "ByParent");
  // A table cannot be its own master, even by way of a data source. The refused call leaves the
  // detail usable for the rest of the test.
  EXPECT_THROW(
      {
        framework::TDataSource own(nullptr);
        own.SetDataSet(&detail);
        detail.SetMasterSource(&own);
      },
      engine::EDatabaseError);
  // The master's id is matched against the key of the detail's current index, ByParent, so moving
  // the master selects the rows whose parent_id equals its id.
  detail.SetMasterFields("id");
  detail.SetMasterSource(&source);
  ASSERT_TRUE(master.Locate("id", TVariant{int64_t{1}}, 0));
  EXPECT_TRUE(detail.RangeActive());
  EXPECT_EQ(Ids(detail), (std::vector<int64_t>{2, 3}));
  ASSERT_TRUE(master.Locate("id", TVariant{int64_t{4}}, 0));
  EXPECT_EQ(Ids(detail), (std::vector<int64_t>{5}));
  master.Last();  // id 6 has no children
  // An empty range is still a range: the detail shows no rows rather than falling back to all six.
  EXPECT_TRUE(detail.RangeActive());
  EXPECT_EQ(detail.RecordCount(), 0);
  master.First();
  // Refresh keeps the range and does not reload the whole table.
  detail.Refresh();
  EXPECT_EQ(Ids(detail), (std::vector<int64_t>{2, 3}));
  detail.SetMasterSource(nullptr);
  EXPECT_FALSE(detail.RangeActive());
  EXPECT_EQ(detail.RecordCount(), 6);

  // a detail opened while its master is open follows it from the start
  TTinyTable late(nullptr);
  late.SetMasterFields("id");
  late.SetMasterSource(&source);
  Open(late, "ByParent");
  EXPECT_EQ(Ids(late), (std::vector<int64_t>{2, 3}));
}

TEST_F(TinyTableFilterTest, FilterSetBeforeOpenAppliesAtOpen) {
  TTinyTable t(nullptr);
  t.SetFilter("level = 2");
  t.SetFiltered(true);
  // Filter and Filtered are only remembered while the table is closed; opening applies them and
  // starts on the first match, id 2.
  Open(t);
  EXPECT_EQ(t.RecordCount(), 2);
  EXPECT_EQ(t.FieldByName("id").AsLargeInt(), 2);
}

TEST_F(TinyTableFilterTest, RefreshOfARangedViewWithoutAnIndexRaises) {
  TTinyTable master(nullptr);
  Open(master);
  framework::TDataSource source(nullptr);
  source.SetDataSet(&master);
  TTinyTable detail(nullptr);
  Open(detail, "ByParent");
  detail.SetMasterFields("id");
  detail.SetMasterSource(&source);
  ASSERT_TRUE(detail.RangeActive());
  detail.SetIndexName("");
  // An empty index name must really leave no current index here, otherwise the Refresh below would
  // have a key to range on and no error would arise.
  ASSERT_LT(detail.IndexIdx(), 0) << "the table has a primary index";
  try {
    detail.Refresh();
    ADD_FAILURE() << "no error";
  } catch (const engine::EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "当前没有激活的索引");
  }
}

}  // namespace
