// moviro-db repair on files damaged the ways interrupted or careless writers
// damage them: a dry run changes nothing, a repair keeps a copy and leaves a
// file that checks clean with every live record in every index.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>

#include "engine/StorageTestSupport.h"
#include "engine/TableCheck.h"
#include "engine/TableTestSupport.h"
#include "engine/TinyTableIO.h"

namespace engine {
namespace {

using table_test::RecordImage;

using storage_test::ReadAll;
using storage_test::WriteAll;

// Drives the command line over one file in a fixed order: check finds the damage, a dry run only
// names it, a repair fixes it, and a second repair finds nothing. The steps depend on each other,
// since every run sees the file the previous one left behind.
TEST(RepairCommandTest, RebuildsChainsAndDropsWhatHasNoData) {
  table_test::TempDir dir;
  const std::string path = dir.File("r.dat");
  table_test::CreateDb(path, {});
  int32_t idxBlock = 0;
  int32_t recBlock = 0;
  {
    // The link is declared before the io object that uses it, so it is destroyed after it. Both
    // are gone at the end of this block, before the raw bytes are read and patched.
    table_test::FastLockLink link;
    auto io = table_test::OpenDb(path, &link);
    ASSERT_TRUE(
        io->CreateTable("t", {NewFieldItem("k", ftInteger), NewFieldItem("s", ftString, 8)}));
    ASSERT_TRUE(io->CreateIndex("t", "by_k", tiUnique, {"k"}));
    ASSERT_TRUE(io->CreateIndex("t", "by_s", tiDescending | tiCaseInsensitive, {"s"}));
    TTinyTableIO table(*io);
    table.SetTableName("t");
    table.Open();
    RecordImage rec(table);
    // Keys go in out of order so that record numbers and key order differ: the sound by_k chain
    // runs through records 1, 3, 2, 0, 4 for keys 10, 20, 30, 40, 50.
    for (int32_t k : {40, 10, 30, 20, 50}) {
      rec.Set<int32_t>(0, k).SetText(1, "s" + std::to_string(k));
      table.AppendRecordData(rec.Buffers(), false);
    }
    // The offsets are taken while the table is open and used on the raw bytes later. They stay
    // valid because nothing is written to the file in between.
    recBlock = table.RecTabBlockOffsets()[0];
    idxBlock = table.IdxTabBlockOffsets()[0][0];
  }
  std::vector<uint8_t> bytes = ReadAll(path);
  auto put32 = [&](int64_t at, int32_t v) { format::EncodeInt32(bytes.data() + at, v); };
  // by_k: 10 (record 1) links to 40 (record 0), skipping 20 and 30.
  put32(idxBlock + 4 + 8 * 1 + 4, 0);
  // Record 4 (key 50) counted but its fixed part never written.
  put32(recBlock + 4 + 5 * 4, static_cast<int32_t>(bytes.size()));
  // A directory entry whose header was never written.
  put32(2789, 2);
  // The count sits at 2789 and the 4-byte entries start 8 bytes after it, so +8 + 4 is entry 1.
  // Its offset is the file size, where no header can be.
  put32(2789 + 8 + 4, static_cast<int32_t>(bytes.size()));
  WriteAll(path, bytes);

  std::string out;
  EXPECT_EQ(table_test::RunMoviroDb("check '" + path + "'", &out), 1) << out;
  EXPECT_EQ(table_test::RunMoviroDb("repair '" + path + "' --dry-run", &out), 0) << out;
  EXPECT_NE(out.find("would repair: table \"t\": record 4"), std::string::npos) << out;
  EXPECT_NE(out.find("would repair: 1 table directory entry"), std::string::npos) << out;
  EXPECT_NE(out.find("index \"by_k\""), std::string::npos) << out;
  // Byte equality covers the whole file, so a dry run that touched even one counter would fail
  // here.
  EXPECT_EQ(ReadAll(path), bytes);
  EXPECT_FALSE(std::filesystem::exists(path + ".bak"));

  EXPECT_EQ(table_test::RunMoviroDb("repair '" + path + "'", &out), 0) << out;
  EXPECT_NE(out.find("put aside as " + path + ".bak"), std::string::npos) << out;
  // The copy holds the damaged bytes as they were before the repair.
  EXPECT_EQ(ReadAll(path + ".bak"), bytes);
  EXPECT_EQ(table_test::RunMoviroDb("check '" + path + "'", &out), 0) << out;
  EXPECT_EQ(table_test::RunMoviroDb("repair '" + path + "'", &out), 0) << out;
  EXPECT_NE(out.find("nothing to repair"), std::string::npos) << out;
  // The second repair also keeps a copy, even with nothing to repair, and takes the next free name
  // instead of overwriting the first .bak.
  EXPECT_TRUE(std::filesystem::exists(path + ".bak1"));

  table_test::FastLockLink link;
  auto io = table_test::OpenDb(path, &link);
  TTinyTableIO table(*io);
  table.SetTableName("t");
  table.Open();
  // Four in each list: record 4 is dropped everywhere, while records 2 and 3, which by_k had
  // skipped, are back.
  for (int32_t slot = 0; slot < table.IndexListCount(); ++slot)
    EXPECT_EQ(table.IndexLists(slot).Count(), 4) << slot;
  std::vector<int32_t> keys;
  for (int32_t pos = 0; pos < 4; ++pos) {
    RecordImage rec(table);
    // Reading through index 0 follows the rebuilt by_k order, so the keys come out ascending
    // although they were stored as 40, 10, 30, 20.
    table.ReadRecordData(rec.Buffers(), table.ListOfIndex(0), pos);
    keys.push_back(rec.Get<int32_t>(0));
  }
  EXPECT_EQ(keys, (std::vector<int32_t>{10, 20, 30, 40}));
}

// A record with an impossible blob length must cost only itself: the dump names it, prints the
// records on both sides and still exits with 1.
TEST(RepairCommandTest, DumpGoesOnAfterARecordItCannotRead) {
  table_test::TempDir dir;
  const std::string path = dir.File("d.dat");
  table_test::CreateDb(path, {});
  int32_t secondFixed = 0;
  {
    table_test::FastLockLink link;
    auto io = table_test::OpenDb(path, &link);
    ASSERT_TRUE(io->CreateTable("t", {NewFieldItem("k", ftInteger), NewFieldItem("b", ftBlob)}));
    TTinyTableIO table(*io);
    table.SetTableName("t");
    table.Open();
    RecordImage rec(table);
    for (int32_t k : {7, 8, 9}) {
      rec.Set<int32_t>(0, k).SetBlob(1, "blob" + std::to_string(k));
      table.AppendRecordData(rec.Buffers(), false);
    }
    secondFixed = table.PhysicalList().At(1).DataOffset;
  }
  std::vector<uint8_t> bytes = ReadAll(path);
  // The key takes the first 4 bytes of the fixed part and the blob length is the second integer of
  // the blob field, hence + 4 + 4. A length of 1 << 30 is far beyond the end of this small file.
  format::EncodeInt32(bytes.data() + secondFixed + 4 + 4, 1 << 30);  // blob length
  WriteAll(path, bytes);
  std::string out;
  EXPECT_EQ(table_test::RunMoviroDb("dump '" + path + "' t", &out), 1);
  EXPECT_NE(out.find("record 1 cannot be read"), std::string::npos) << out;
  // The line break before the record number ties the match to the start of a row: record 0 with
  // key 7, then record 2 with key 9.
  EXPECT_NE(out.find("\n0\t7\t"), std::string::npos) << out;
  EXPECT_NE(out.find("\n2\t9\t"), std::string::npos) << out;
  EXPECT_EQ(table_test::RunMoviroDb("dump '" + path + "' t --json", &out), 1);
  EXPECT_NE(out.find("\"k\": 9"), std::string::npos) << out;
}

using Row = std::tuple<int32_t, std::string, std::string>;  // id, name, blob

// Reads every live record in physical order, blobs included. Two results are equal only if
// contents and order both match, which is how the compact test compares the table before and
// after.
std::vector<Row> Rows(TTinyTableIO& table) {
  std::vector<Row> rows;
  for (int32_t p = 0; p < table.PhysicalList().Count(); ++p) {
    RecordImage rec(table);
    table.ReadRecordData(rec.Buffers(), table.PhysicalList(), p);
    rows.emplace_back(rec.Get<int32_t>(0), rec.Text(1), rec.Blob(2));
  }
  return rows;
}

// Leaves gaps, a grown blob and a deleted last record in an encrypted, compressed file, then
// checks that compacting shrinks it without changing rows, order, counter or indexes.
TEST(RepairCommandTest, CompactKeepsTheLiveRecordsOnly) {
  table_test::TempDir dir;
  const std::string path = dir.File("c.dat");
  table_test::CreateDb(path, {.encrypt = true, .compress = true});
  std::vector<Row> before;
  int32_t counter = 0;
  {
    table_test::FastLockLink link;
    auto io = table_test::OpenDb(path, &link);
    ASSERT_TRUE(
        io->CreateTable("t", {NewFieldItem("id", ftAutoInc), NewFieldItem("name", ftString, 8),
                              NewFieldItem("data", ftBlob)}));
    ASSERT_TRUE(io->CreateIndex("t", "by_name", tiCaseInsensitive, {"name"}));
    TTinyTableIO table(*io);
    table.SetTableName("t");
    table.Open();
    RecordImage rec(table);
    for (int32_t n = 0; n < 20; ++n) {
      // The id is set back to 0 before each append because the same record image is reused and the
      // table's counter is to number the records. Names repeat after seven records, so by_name
      // holds duplicate keys.
      rec.Set<int32_t>(0, 0)
          .SetText(1, "n" + std::to_string(n % 7))
          .SetBlob(2, std::string(50, 'a'));
      table.AppendRecordData(rec.Buffers(), false);
    }
    // Positions close up after each delete, so position k is original record 2k: k = 1 removes
    // record 2, k = 2 removes record 4. Ten records remain.
    for (int32_t k = 0; k < 10; ++k) table.DeleteRecordData(k);  // every other one
    table.ReadRecordData(rec.Buffers(), table.PhysicalList(), 0);
    std::string grown;
    // 31 and 253 share no factor, so the values repeat only after 253 bytes and compress far worse
    // than the fifty equal letters they replace.
    for (int i = 0; i < 500; ++i) grown += static_cast<char>(i * 31 % 253);
    rec.SetBlob(2, grown);
    table.ModifyRecordData(rec.Buffers(), 0);
    // The last record deleted: the counter stays above every live id.
    table.DeleteRecordData(table.PhysicalList().Count() - 1);
    // Nine records are left here. Rows and counter are taken after the last change, so they
    // describe exactly what compact will read.
    before = Rows(table);
    counter = table.TableHeader().AutoIncCounter;
  }
  const auto sizeBefore = std::filesystem::file_size(path);
  std::string out;
  ASSERT_EQ(table_test::RunMoviroDb("compact '" + path + "'", &out), 0) << out;
  EXPECT_LT(std::filesystem::file_size(path), sizeBefore);
  // No working file may be left beside the database.
  EXPECT_FALSE(std::filesystem::exists(path + ".compact"));
  EXPECT_EQ(table_test::RunMoviroDb("check '" + path + "'", &out), 0) << out;
  table_test::FastLockLink link;
  auto io = table_test::OpenDb(path, &link);
  TTinyTableIO table(*io);
  table.SetTableName("t");
  table.Open();
  EXPECT_EQ(Rows(table), before);
  // The total must drop to the live count, which shows that deleted slots were not carried over.
  EXPECT_EQ(table.TableHeader().RecordTotal, static_cast<int32_t>(before.size()));
  EXPECT_EQ(table.TableHeader().AutoIncCounter, counter);
  // The test itself creates only by_name; the other index was made by the engine and must survive
  // too.
  EXPECT_EQ(table.IndexDefs().Count(), 2);
}

}  // namespace
}  // namespace engine
