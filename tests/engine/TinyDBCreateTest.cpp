// Creating tables and indexes and deleting tables: what they write and every
// refusal in its order.
#include <gtest/gtest.h>

#include "StorageTestSupport.h"
#include "engine/DatabaseError.h"
#include "engine/TinyDBFileIO.h"
#include "engine/TinyDefs.h"
#include "platform/doubles/MemFileSystem.h"

namespace engine {
namespace {

using storage_test::ErrorOf;
using storage_test::ReadFile;

// Creates and deletes tables and creates indexes in a database held by an in-memory file system,
// then checks the outcome in the file's bytes or in decoded headers. The fixture makes and opens
// an empty database for each test, and io_ and ReadFile look at the same fs_, so a test can
// compare the file before and after a call. Refusals are checked by their exact message, which
// also shows which check came first when an input breaks several rules. The limits are tested from
// both sides, with the largest accepted value and the first refused one.
class Creation : public ::testing::Test {
 protected:
  // Compression and encryption are both off, so the tests can decode header fields straight from
  // the file at fixed offsets.
  void SetUp() override {
    ASSERT_TRUE(io_.CreateDatabase("/db", false, 1, "ZIP", false, "Blowfish", "", false));
    io_.Open("/db", mtDisk, false, false);
  }
  // Looks the table up by name and returns a decoded copy of its header, so changing the result
  // changes nothing in the file until it is written back with WriteTableHeader. The table must
  // exist.
  format::TTableHeader Header(const char* table) {
    const int32_t i = io_.GetTableIdxByName(table);
    EXPECT_GE(i, 0);
    format::TTableHeader h;
    io_.ReadTableHeader(i, h);
    return h;
  }
  // Declared before io_, which is constructed with a reference to it, so it also outlives io_.
  platform::MemFileSystem fs_;
  TTinyDBFileIO io_{nullptr, fs_};
};

TEST_F(Creation, TableHeaderIsAppendedAndListed) {
  ASSERT_TRUE(io_.CreateTable("category",
                              {NewFieldItem("id", ftAutoInc), NewFieldItem("name", ftString, 64, 1),
                               NewFieldItem("note", ftMemo)}));
  const std::vector<uint8_t> file = ReadFile(fs_, "/db");
  // An empty database takes 3821 bytes and one table header 4821. Creating a table adds nothing
  // else, since no record table is written yet.
  ASSERT_EQ(file.size(), 3821u + 4821u);
  // Directory: count 1, header at the old end of the file.
  EXPECT_EQ(format::DecodeInt32(&file[2789]), 1);
  EXPECT_EQ(format::DecodeInt32(&file[2797]), 3821);
  const uint8_t* h = &file[3821];
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h)), "category");
  EXPECT_EQ(format::DecodeInt32(h + 33), 0);  // no record table yet
  EXPECT_EQ(format::DecodeInt32(h + 37), 0);
  EXPECT_EQ(format::DecodeInt32(h + 45), 3);
  // Field entries start at 49 and take 43 bytes each, so "name", the second field, starts at 92.
  // Within an entry the type is at 33, the size at 34 and the last NewFieldItem argument at 38.
  EXPECT_EQ(h[49 + 43 + 33], ftString);
  EXPECT_EQ(format::DecodeInt32(h + 49 + 43 + 34), 64);
  EXPECT_EQ(h[49 + 43 + 38], 1);
  // The automatic primary index over the ftAutoInc field, named like it.
  EXPECT_EQ(format::DecodeInt32(h + 4177), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h + 4181)), "id");
  EXPECT_EQ(h[4181 + 33], tiPrimary);
  // The index's field numbers are 4 bytes each from offset 34. Field 0 is "id", and the -1 after
  // it shows that no second field is used.
  EXPECT_EQ(format::DecodeInt32(h + 4181 + 34), 0);
  EXPECT_EQ(format::DecodeInt32(h + 4181 + 38), -1);
  EXPECT_EQ(format::DecodeInt32(h + 4181 + 66), 3821 + 4821);  // placeholder: file size then
  EXPECT_EQ(format::DecodeInt32(h + 4181 + 70), 0);

  // Table and field names are both cut to 32 characters, not refused. The table is then listed and
  // found under the shortened name.
  const std::string longName(40, 'L');
  ASSERT_TRUE(io_.CreateTable(longName, {NewFieldItem(longName, ftInteger)}));
  std::vector<std::string> names;
  io_.GetTableNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"category", std::string(32, 'L')}));
  EXPECT_EQ(Header(std::string(32, 'L').c_str()).FieldTab[0].FieldName, std::string(32, 'L'));
}

TEST_F(Creation, CreateTableRefusals) {
  // 96 fields are one too many; the first 95 of them make the largest table that is accepted.
  std::vector<TFieldItem> many;
  for (int i = 0; i < 96; ++i) many.push_back(NewFieldItem("f" + std::to_string(i), ftInteger));
  std::vector<TFieldItem> max95(many.begin(), many.begin() + 95);
  const std::vector<TFieldItem> good = {NewFieldItem("a", ftInteger)};
  // Each row is refused with the message shown. Where names clash, the message for fields quotes
  // the first spelling ("ID", not the later "id"), while the one for tables quotes the name passed
  // in.
  const struct {
    std::string table;
    std::vector<TFieldItem> fields;
    std::string error;
  } cases[] = {
      {"", good, "无效的表名“”"},
      {"t\x01", good, "无效的表名“t\x01”"},
      {"t", many, "字段太多"},
      {"t", {}, "需要字段名"},
      {"t", {NewFieldItem("w", ftWideString, 10)}, "字段“w”是一个不支持的类型"},
      {"t", {NewFieldItem("g", ftGuid, 38)}, "字段“g”是一个不支持的类型"},
      {"t", {NewFieldItem("c", ftBCD)}, "字段“c”是一个不支持的类型"},
      {"t", {NewFieldItem("o", ftParadoxOle)}, "字段“o”是一个不支持的类型"},
      {"t", {NewFieldItem("", ftInteger)}, "无效的字段名“”"},
      {"t", {NewFieldItem("s", ftString, 0)}, "无效的字段大小"},
      {"t", {NewFieldItem("s", ftString, 8193)}, "无效的字段大小"},
      {"t", {NewFieldItem("s", ftFixedChar, -1)}, "无效的字段大小"},
      {"t", {NewFieldItem("b", ftBlob, 1)}, "无效的字段大小"},
      // the type is checked before the name, the name before the size
      {"t", {NewFieldItem("", ftWideString, 0)}, "字段“”是一个不支持的类型"},
      {"t", {NewFieldItem("", ftString, 0)}, "无效的字段名“”"},
      {"t",
       {NewFieldItem("ID", ftInteger), NewFieldItem("x", ftInteger), NewFieldItem("id", ftInteger)},
       "重复的字段名“ID”"},
      {"t", {NewFieldItem("a", ftAutoInc), NewFieldItem("b", ftAutoInc)}, "重复的 AutoInc 字段"},
      {"existing", good, "重复的表名“EXISTING”"},
  };
  // Created before the snapshot is taken, so that the last row has a table to clash with and the
  // file comparison covers the refused calls alone.
  ASSERT_TRUE(io_.CreateTable("Existing", good));
  const std::vector<uint8_t> before = ReadFile(fs_, "/db");
  for (const auto& c : cases) {
    // The row's name is passed in capitals while the table is called "Existing", which shows that
    // the comparison of table names ignores case.
    const std::string table = c.table == "existing" ? "EXISTING" : c.table;
    EXPECT_EQ(ErrorOf([&] { io_.CreateTable(table, c.fields); }), c.error) << c.error;
  }
  EXPECT_EQ(ReadFile(fs_, "/db"), before);  // refused before the first write

  // The accepted side of the limits: 95 fields, a string of 8192 where 8193 was refused, and a
  // graphic field with size 0 where a blob field with size 1 was refused.
  EXPECT_TRUE(io_.CreateTable("wide", max95));
  EXPECT_TRUE(io_.CreateTable(
      "sizes", {NewFieldItem("s", ftString, 8192), NewFieldItem("one", ftFixedChar, 1),
                NewFieldItem("b", ftGraphic, 0)}));
  EXPECT_EQ(Header("wide").FieldCount, 95);
}

TEST_F(Creation, TableLimitAndDeletion) {
  const std::vector<TFieldItem> f = {NewFieldItem("a", ftInteger)};
  // t0 to t255 fill the directory; the 257th table is refused.
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(io_.CreateTable("t" + std::to_string(i), f));
  EXPECT_EQ(ErrorOf([&] { io_.CreateTable("one_more", f); }), "表太多");

  EXPECT_EQ(ErrorOf([&] { io_.DeleteTable("nope"); }), "表“nope”未找到");
  EXPECT_EQ(ErrorOf([&] { io_.DeleteTable(""); }), "无效的表名“”");
  const int64_t size = io_.FileSize();
  // "T1" removes t1, again without regard to case. The directory closes the gap, so t2 is then at
  // index 1 and t255 is still the last entry.
  ASSERT_TRUE(io_.DeleteTable("T1"));
  EXPECT_EQ(io_.FileSize(), size);  // the header stays behind as unused space
  EXPECT_EQ(io_.TableCount(), 255);
  std::vector<std::string> names;
  io_.GetTableNames(names);
  EXPECT_EQ(names[0], "t0");
  EXPECT_EQ(names[1], "t2");  // later entries moved down
  EXPECT_EQ(names.back(), "t255");
  // The deletion has brought the count down to 255, so there is room for one more table.
  EXPECT_TRUE(io_.CreateTable("again", f));
}

TEST_F(Creation, CreateIndexRefusalsInOrder) {
  // The ftAutoInc field brings its own primary index named "id". That is why the rows below meet a
  // duplicate name and a second primary index although the test has created no index yet.
  ASSERT_TRUE(io_.CreateTable("t", {NewFieldItem("id", ftAutoInc), NewFieldItem("a", ftInteger),
                                    NewFieldItem("b", ftString, 5)}));
  const struct {
    std::string table, index;
    uint8_t options;
    std::vector<std::string> fields;
    std::string error;
  } cases[] = {
      {"", "i", 0, {"a"}, "无效的表名“”"},
      {"t", "", 0, {"a"}, "无效的索引名称“”"},
      {"missing", "i", 0, {"a"}, "表“missing”未找到"},
      {"t", "ID", 0, {"a"}, "重复的索引名称“ID”"},
      {"t", "p", tiPrimary, {"a"}, "重复的主索引"},
      {"t", "i", 0, {}, "需要字段名"},
      {"t", "i", 0, {"a", "b", "A"}, "重复的字段名“a”"},
      {"t", "i", 0, {"a", "zz"}, "字段“zz”未找到"},
      // a duplicate index name is found before a second primary index
      {"t", "id", tiPrimary, {"zz"}, "重复的索引名称“id”"},
  };
  const std::vector<uint8_t> before = ReadFile(fs_, "/db");
  for (const auto& c : cases)
    EXPECT_EQ(ErrorOf([&] { io_.CreateIndex(c.table, c.index, c.options, c.fields); }), c.error)
        << c.error;
  EXPECT_EQ(ReadFile(fs_, "/db"), before);

  // Nine field names (repeats are refused, so this table has nine fields).
  std::vector<TFieldItem> nine;
  std::vector<std::string> nineNames;
  for (int i = 0; i < 9; ++i) {
    nine.push_back(NewFieldItem("f" + std::to_string(i), ftInteger));
    nineNames.push_back("F" + std::to_string(i));
  }
  ASSERT_TRUE(io_.CreateTable("nine", nine));
  // The names are passed as F0 to F8 while the fields are f0 to f8, so field lookup ignores case
  // too. The ninth name is accepted but not stored.
  ASSERT_TRUE(io_.CreateIndex("nine", "all", tiUnique | tiDescending, nineNames));
  const format::TIndexHeader x = Header("nine").IndexHeader[0];
  EXPECT_EQ(x.IndexOptions, tiUnique | tiDescending);
  EXPECT_EQ(x.FieldIdxes(), (TIntegerAry{0, 1, 2, 3, 4, 5, 6, 7}));  // the first eight

  // Together with "all" these seven make eight indexes, the most a table takes; this table has no
  // ftAutoInc field and so no automatic index. The next one is refused.
  for (int i = 1; i < 8; ++i)
    ASSERT_TRUE(io_.CreateIndex("nine", "x" + std::to_string(i), 0, {"f0"}));
  EXPECT_EQ(ErrorOf([&] { io_.CreateIndex("nine", "x8", 0, {"f0"}); }), "索引太多");
}

TEST_F(Creation, CreateIndexOnATableWithOnlyDeletedRecordsFails) {
  ASSERT_TRUE(io_.CreateTable("t", {NewFieldItem("a", ftInteger)}));
  format::TTableHeader h = Header("t");
  // One record-table block whose only record is deleted.
  std::vector<uint8_t> block(5124, 0);
  // Taken before anything is written, because the block goes to the old end of the file. Its one
  // entry points to at + 5124, directly behind the block, where the 4 bytes of the integer field
  // are written.
  const int32_t at = static_cast<int32_t>(io_.FileSize());
  format::EncodeRecordTabItem(&block[4], {at + 5124, true});
  io_.WriteBuffer(at, block.data(), 5124);
  const uint8_t fixed[4] = {};
  io_.WriteBuffer(at + 5124, fixed, 4);
  h.RecTabOffset = at;
  // The total counts the deleted record, so the header does not describe an empty table, on which
  // creating an index succeeds in the other tests.
  h.RecordTotal = 1;
  io_.WriteTableHeader(io_.GetTableIdxByName("t"), h);
  EXPECT_EQ(ErrorOf([&] { io_.CreateIndex("t", "i", 0, {"a"}); }), "创建索引失败");
}

TEST_F(Creation, ChangesMadeThroughAnotherHandleAreSeen) {
  // Both handles are open before the table exists, so neither can know of the other's change from
  // its own opening. The test goes both ways: io_ must notice the table made by other, and other
  // must notice that io_ deleted it.
  TTinyDBFileIO other(nullptr, fs_);
  other.Open("/db", mtDisk, false, false);
  ASSERT_TRUE(other.CreateTable("fromOther", {NewFieldItem("a", ftInteger)}));
  EXPECT_EQ(ErrorOf([&] { io_.CreateTable("FROMOTHER", {NewFieldItem("a", ftInteger)}); }),
            "重复的表名“FROMOTHER”");
  EXPECT_TRUE(io_.CreateIndex("fromother", "i", 0, {"a"}));
  ASSERT_TRUE(io_.DeleteTable("fromOther"));
  EXPECT_FALSE(other.TableExists("fromOther"));
}

}  // namespace
}  // namespace engine
