// Writes that stay sound whatever another writer changed since this process
// loaded the table: rewritten keys, deleted records, deleted tables; and the
// smaller guards of table loading and record writing.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <new>

#include "engine/DatabaseError.h"
#include "engine/TableCheck.h"
#include "engine/TableTestSupport.h"
#include "engine/TinyTableIO.h"
#include "platform/ProcessTestSupport.h"

#if defined(__SANITIZE_ADDRESS__)
#define MOVIRO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// This check sits in an #if of its own because a preprocessor without __has_feature could not
// parse the call, even behind a defined() test on the same line.
#define MOVIRO_SANITIZED 1
#endif
#endif

namespace engine {
namespace {

using table_test::RecordImage;

// Runs f and returns the message of the EDatabaseError it throws, or "" when f returns normally,
// so comparing the result with "" asserts success. An exception of another type is not caught here
// and fails the calling test.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EDatabaseError& e) {
    return e.what();
  }
  return "";
}

// One process's view of the file: its own file object and table "t".
struct Handle {
  Handle(const std::string& path, const std::string& tableName = "t")
      : io(table_test::OpenDb(path, &link)), table(*io) {
    table.SetTableName(tableName);
    table.Open();
  }
  void Append(int32_t key, const std::string& name = "x") {
    RecordImage rec(table);
    rec.Set<int32_t>(0, key).SetText(1, name);
    table.AppendRecordData(rec.Buffers(), false);
  }
  // Rewrites the key of the live record that holds oldKey.
  void Rewrite(int32_t oldKey, int32_t newKey) {
    // The scan follows this handle's own list but takes each key from the record it reads. The
    // image just read is then written back with a new key, so the name field keeps its value.
    const TIndexList& phys = table.PhysicalList();
    for (int32_t pos = 0; pos < phys.Count(); ++pos) {
      RecordImage rec(table);
      table.ReadRecordData(rec.Buffers(), phys, pos);
      if (rec.Get<int32_t>(0) != oldKey) continue;
      rec.Set<int32_t>(0, newKey);
      table.ModifyRecordData(rec.Buffers(), pos);
      return;
    }
    // FAIL returns from this helper alone: the calling test is marked as failed but runs on.
    FAIL() << "no record holds " << oldKey;
  }
  void Delete(int32_t key) {
    const TIndexList& phys = table.PhysicalList();
    for (int32_t pos = 0; pos < phys.Count(); ++pos) {
      RecordImage rec(table);
      table.ReadRecordData(rec.Buffers(), phys, pos);
      if (rec.Get<int32_t>(0) == key) return table.DeleteRecordData(pos);
    }
    FAIL() << "no record holds " << key;
  }
  // The order of these members matters: io takes the address of link, and table refers to *io.
  // Destruction runs the other way, so the table goes before the file object it uses.
  table_test::FastLockLink link;
  std::unique_ptr<TTinyDBFileIO> io;
  TTinyTableIO table;
};

// The keys of index indexIdx in list order, as a fresh opener sees them.
std::vector<int32_t> KeysInOrder(const std::string& path, int32_t indexIdx) {
  Handle h(path);
  std::vector<int32_t> keys;
  // The key comes from the record that each list entry points to, so a record linked at the wrong
  // place shows up as a key out of order.
  const TIndexList& list = h.table.ListOfIndex(indexIdx);
  for (int32_t pos = 0; pos < list.Count(); ++pos) {
    RecordImage rec(h.table);
    h.table.ReadRecordData(rec.Buffers(), list, pos);
    keys.push_back(rec.Get<int32_t>(0));
  }
  return keys;
}

std::vector<std::string> CheckTexts(const std::string& path) {
  table_test::FastLockLink link;
  auto io = table_test::OpenDb(path, &link);
  std::vector<std::string> texts;
  for (const TCheckIssue& issue : CheckDatabaseFile(*io)) texts.push_back(issue.Text);
  return texts;
}

// Both indexes sort the same field k: index 0 ascending and unique, index 1 descending. Comparing
// the two lists catches a record that is placed rightly in one chain and wrongly in the other.
class TableIntegrityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table_test::CreateDb(path_, {});
    table_test::FastLockLink link;
    auto io = table_test::OpenDb(path_, &link);
    ASSERT_TRUE(
        io->CreateTable("t", {NewFieldItem("k", ftInteger), NewFieldItem("name", ftString, 8)}));
    ASSERT_TRUE(io->CreateIndex("t", "byk", tiUnique, {"k"}));
    ASSERT_TRUE(io->CreateIndex("t", "bykdesc", tiDescending, {"k"}));
  }
  // Must stay ahead of path_, whose initialiser calls dir_.File.
  table_test::TempDir dir_;
  std::string path_ = dir_.File("db.dat");
};

TEST_F(TableIntegrityTest, UniqueCheckSeesAnotherWritersRewrite) {
  Handle a(path_);
  for (int32_t k : {1, 5, 9}) a.Append(k);
  {
    Handle b(path_);
    // The rewrite goes through b's own file object, so a loaded its table before the change. Going
    // by memory alone, a would accept a second 7 and refuse the free 5.
    b.Rewrite(5, 7);
  }
  // 7 is taken now, 5 is free again.
  EXPECT_EQ(ErrorOf([&] { a.Append(7); }), "无效的唯一字段值“7”");
  EXPECT_EQ(ErrorOf([&] { a.Append(5); }), "");
  EXPECT_EQ(KeysInOrder(path_, 0), (std::vector<int32_t>{1, 5, 7, 9}));
  EXPECT_EQ(KeysInOrder(path_, 1), (std::vector<int32_t>{9, 7, 5, 1}));
  EXPECT_TRUE(CheckTexts(path_).empty());
}

TEST_F(TableIntegrityTest, AppendFindsItsPlaceInChainsAnotherWriterReordered) {
  Handle a(path_);
  for (int32_t k : {10, 20, 30, 40}) a.Append(k);
  {
    Handle b(path_);
    b.Rewrite(20, 35);
  }
  // As a last saw it, 25 belongs between 20 and 30. On file the chain is now 10, 30, 35, 40,
  // because the record that held 20 moved behind 30, so the right place is between 10 and 30.
  // Linking after the remembered neighbour would put 25 behind 30.
  a.Append(25);
  // And a rewrite of ours after theirs: a record they moved moves again.
  a.Rewrite(35, 5);
  EXPECT_EQ(KeysInOrder(path_, 0), (std::vector<int32_t>{5, 10, 25, 30, 40}));
  EXPECT_EQ(KeysInOrder(path_, 1), (std::vector<int32_t>{40, 30, 25, 10, 5}));
  EXPECT_TRUE(CheckTexts(path_).empty());
}

// The rewritten records keep their places in both chains, so only the keys on
// file of the new record's neighbours show that the remembered ones are old.
TEST_F(TableIntegrityTest, AppendComparesItsNeighboursKeysOnFile) {
  Handle a(path_);
  for (int32_t k : {10, 20, 30, 40}) a.Append(k);
  {
    Handle b(path_);
    b.Rewrite(20, 28);
    b.Rewrite(30, 32);
  }
  // The file now holds 10, 28, 32, 40 where a loaded 10, 20, 30, 40. By the old keys 25 would go
  // after the second record; by the keys on file it goes before it. For 35 both views give the
  // same place, between the third and fourth records.
  a.Append(25);
  a.Append(35);
  EXPECT_EQ(ErrorOf([&] { a.Append(32); }), "无效的唯一字段值“32”");
  EXPECT_EQ(KeysInOrder(path_, 0), (std::vector<int32_t>{10, 25, 28, 32, 35, 40}));
  EXPECT_EQ(KeysInOrder(path_, 1), (std::vector<int32_t>{40, 35, 32, 28, 25, 10}));
  EXPECT_TRUE(CheckTexts(path_).empty());
}

TEST_F(TableIntegrityTest, RecordDeletedByAnotherWriterFreesItsKey) {
  Handle a(path_);
  for (int32_t k : {1, 2, 3}) a.Append(k);
  {
    Handle b(path_);
    b.Delete(2);
  }
  EXPECT_EQ(ErrorOf([&] { a.Append(2); }), "");
  EXPECT_EQ(KeysInOrder(path_, 0), (std::vector<int32_t>{1, 2, 3}));
  // A rewrite of the record they deleted is refused, not written.
  RecordImage rec(a.table);
  // Opened after a's append, so b sees the new record with key 2 as well; its delete of 3 then
  // happens behind a's back.
  Handle b(path_);
  b.Delete(3);
  // The argument is a record number, not a key. Records are numbered from 0 in append order, so
  // number 2 is the record appended with key 3. It still has a position here because a has not yet
  // taken in b's delete.
  const int32_t pos = a.table.PhysicalPosOf(2);
  ASSERT_GE(pos, 0);
  a.table.ReadRecordData(rec.Buffers(), a.table.PhysicalList(), pos);
  rec.Set<int32_t>(0, 30);
  EXPECT_EQ(ErrorOf([&] { a.table.ModifyRecordData(rec.Buffers(), pos); }), "记录位置无效");
  EXPECT_EQ(KeysInOrder(path_, 0), (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(CheckTexts(path_).empty());
}

TEST_F(TableIntegrityTest, TableFoundByNameAfterAnotherWriterDeletedOne) {
  {
    table_test::FastLockLink link;
    auto io = table_test::OpenDb(path_, &link);
    // The tables share the field layout of "t", so Handle::Append fits them all. A record written
    // to the wrong table would not stand out by its shape, which is why the counts of c and d are
    // compared below.
    for (const char* name : {"b", "c", "d"})
      ASSERT_TRUE(
          io->CreateTable(name, {NewFieldItem("k", ftInteger), NewFieldItem("name", ftString, 8)}));
  }
  Handle c(path_, "c");
  {
    table_test::FastLockLink link;
    auto io = table_test::OpenDb(path_, &link);
    ASSERT_TRUE(io->DeleteTable("b"));
  }
  // This handle was opened while "b" still existed. If it went by a place remembered from then,
  // the record could land in another table; 1 record in c and 0 in d show that it did not.
  c.Append(1);
  Handle c2(path_, "c");
  Handle d(path_, "d");
  EXPECT_EQ(c2.table.PhysicalList().Count(), 1);
  EXPECT_EQ(d.table.PhysicalList().Count(), 0);
  {
    table_test::FastLockLink link;
    auto io = table_test::OpenDb(path_, &link);
    ASSERT_TRUE(io->DeleteTable("c"));
  }
  // With its table gone, the open handle must report that by name instead of writing into one of
  // the tables that remain.
  EXPECT_EQ(ErrorOf([&] { c.Append(2); }), "表“c”未找到");
  EXPECT_TRUE(CheckTexts(path_).empty());
}

TEST(TableGuards, EmptyWideTableOpens) {
  table_test::TempDir dir;
  const std::string path = dir.File("w.dat");
  table_test::CreateDb(path, {});
  table_test::FastLockLink link;
  auto io = table_test::OpenDb(path, &link);
  ASSERT_TRUE(
      io->CreateTable("t", {NewFieldItem("a", ftString, 8192), NewFieldItem("b", ftString, 8192)}));
  // Two strings of 8192 make one record larger than 16 KB, while the table holds no record at all
  // yet. Opening must cope with that width before there is anything to read.
  TTinyTableIO table(*io);
  table.SetTableName("t");
  ASSERT_NO_THROW(table.Open());
  RecordImage rec(table);
  rec.SetText(0, "left").SetText(1, "right");
  table.AppendRecordData(rec.Buffers(), false);
  // A second table object builds its own lists on Open, so a count of 1 does not rest on what the
  // first one remembers.
  TTinyTableIO again(*io);
  again.SetTableName("t");
  again.Open();
  EXPECT_EQ(again.PhysicalList().Count(), 1);
}

TEST(TableGuards, LongTableNameIsFoundByItsStoredForm) {
  table_test::TempDir dir;
  const std::string path = dir.File("n.dat");
  table_test::CreateDb(path, {});
  table_test::FastLockLink link;
  auto io = table_test::OpenDb(path, &link);
  const std::string longName(40, 'n');
  // The same 40-character name goes to CreateTable, SetTableName and DeleteTable. The lookups
  // succeed only if they reduce it in the same way as the create did.
  ASSERT_TRUE(io->CreateTable(longName, {NewFieldItem("id", ftAutoInc)}));
  TTinyTableIO table(*io);
  table.SetTableName(longName);
  table.Open();
  // No CreateIndex call is made in this test, so the primary index at 0 comes from CreateTable and
  // the ftAutoInc field.
  EXPECT_EQ(table.GetPrimaryIndexIdx(), 0);
  EXPECT_TRUE(io->DeleteTable(longName));
}

TEST(TableGuards, AutoIncStopsAtTheTopOfItsRange) {
  table_test::TempDir dir;
  const std::string path = dir.File("a.dat");
  table_test::CreateDb(path, {});
  table_test::FastLockLink link;
  auto io = table_test::OpenDb(path, &link);
  ASSERT_TRUE(io->CreateTable("t", {NewFieldItem("id", ftAutoInc)}));
  TTinyTableIO table(*io);
  table.SetTableName("t");
  table.Open();
  RecordImage rec(table);
  rec.Set<int32_t>(0, INT32_MAX);
  table.AppendRecordData(rec.Buffers(), false);
  // A 0 in the ftAutoInc field asks for the next number. The explicit INT32_MAX above has raised
  // the counter to the top, so the next number would overflow. The refusal must leave the caller's
  // 0, the counter and the record count as they were.
  rec.Set<int32_t>(0, 0);
  EXPECT_EQ(ErrorOf([&] { table.AppendRecordData(rec.Buffers(), false); }),
            "自动增量字段的值超出范围");
  EXPECT_EQ(rec.Get<int32_t>(0), 0);
  EXPECT_EQ(table.TableHeader().AutoIncCounter, INT32_MAX);
  EXPECT_EQ(table.PhysicalList().Count(), 1);
}

TEST(TableGuards, IndexOnBlobFieldIsRefused) {
  table_test::TempDir dir;
  const std::string path = dir.File("b.dat");
  table_test::CreateDb(path, {});
  table_test::FastLockLink link;
  auto io = table_test::OpenDb(path, &link);
  ASSERT_TRUE(io->CreateTable("t", {NewFieldItem("k", ftInteger), NewFieldItem("m", ftMemo)}));
  // The first field, k, could be indexed by itself; one unsuitable field anywhere in the list
  // refuses the whole index, and the message names that field.
  EXPECT_EQ(ErrorOf([&] {
              io->CreateIndex("t", "bym", tiUnique, {"k", "m"});
            }),
            "字段“m”不能用于索引");
}

// A record total as large as a sparse 2 GB file allows: loading and checking
// allocate by what the record table actually holds, so a process limited to
// 1 GB of address space opens and checks the file.
TEST(TableGuards, HostileRecordTotalAllocatesOnlyWhatWasRead) {
#ifdef MOVIRO_SANITIZED
  GTEST_SKIP() << "address-space limits do not mix with the sanitizers' shadow memory";
#else
  table_test::TempDir dir;
  const std::string path = dir.File("h.dat");
  table_test::CreateDb(path, {});
  int32_t headerAt = 0;
  {
    table_test::FastLockLink link;
    auto io = table_test::OpenDb(path, &link);
    ASSERT_TRUE(io->CreateTable("t", {NewFieldItem("k", ftInteger)}));
    ASSERT_TRUE(io->CreateIndex("t", "byk", 0, {"k"}));
    TTinyTableIO table(*io);
    table.SetTableName("t");
    table.Open();
    RecordImage rec(table);
    rec.Set<int32_t>(0, 1);
    table.AppendRecordData(rec.Buffers(), false);
    // Entry 0 belongs to "t", the one table in this file. The offset is kept because the total is
    // patched in the raw file after this block has closed the database.
    headerAt = io->TableTab().TableHeaderOffset[0];
  }
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    uint8_t raw[4];
    format::EncodeInt32(raw, 400000000);
    f.seekp(headerAt + format::kThRecordTotal);
    f.write(reinterpret_cast<const char*>(raw), 4);
  }
  // Growing the file adds zero bytes that need no disk space where the file system supports holes.
  // 2000000000 is still below INT32_MAX, so offsets in the file fit in 32 bits.
  std::filesystem::resize_file(path, 2000000000);
  // The limit holds for a whole process, and a lowered hard limit cannot be raised again without
  // privilege, so it is set in a child. Exit code 4 means the limit could not be set, 3 that an
  // allocation failed, 0 that open and check both finished.
  testsupport::Child child([&] {
    const rlimit limit{1u << 30, 1u << 30};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) return 4;
    try {
      table_test::FastLockLink link;
      auto io = table_test::OpenDb(path, &link);
      TTinyTableIO table(*io);
      table.SetTableName("t");
      table.SetMendOnOpen(false);
      try {
        // Open may refuse the forged total or accept it; either outcome passes. A bad_alloc goes
        // to the outer handler and becomes exit code 3.
        table.Open();
      } catch (const EDatabaseError&) {
      }
      CheckDatabaseFile(*io);
    } catch (const std::bad_alloc&) {
      return 3;
    }
    return 0;
  });
  EXPECT_EQ(child.Wait(), 0);
#endif
}

}  // namespace
}  // namespace engine
