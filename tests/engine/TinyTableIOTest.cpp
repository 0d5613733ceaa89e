/*
 * Checks the table layer on real files, both through its own calls and by decoding the bytes it
 * wrote. The fixture creates a database, then stacks a database file, a recording file access and
 * the table, and Reopen rebuilds that stack so that later checks see what is on disk. A table
 * keeps a physical list of live records and one ordered list per index; on disk each index is a
 * chain of entries linked by record number. Appending, modifying and deleting must keep lists and
 * chains in step.
 */
#include "engine/TinyTableIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <numeric>
#include <random>

#include "engine/DatabaseError.h"
#include "engine/StorageTestSupport.h"
#include "engine/TableTestSupport.h"
#include "engine/TinyDBFileIO.h"
#include "engine/TinyDBFormat.h"

namespace engine {
namespace {

using table_test::RecordImage;
namespace fmt = format;

using storage_test::ReadAll;

// Decodes the four bytes at offset at; the caller must make sure they lie inside the buffer.
int32_t I32(const std::vector<uint8_t>& b, int64_t at) {
  return fmt::DecodeInt32(b.data() + at);
}

// A counting file access: every write and read with its place.
class RecordingFile : public TDBFileTableFile {
 public:
  using TDBFileTableFile::TDBFileTableFile;
  struct Op {
    int64_t position;
    int32_t size;
  };
  // The call is noted first and then passed on, so the file behaves as it would without the
  // recording.
  void ReadAt(int64_t position, void* buffer, int32_t size) override {
    reads.push_back({position, size});
    TDBFileTableFile::ReadAt(position, buffer, size);
  }
  void WriteAt(int64_t position, const void* buffer, int32_t size) override {
    writes.push_back({position, size});
    TDBFileTableFile::WriteAt(position, buffer, size);
  }
  // Opening the table adds entries too, so a test clears these lists right before the step it
  // wants to measure.
  std::vector<Op> reads;
  std::vector<Op> writes;
};

// Members are destroyed in reverse order of declaration: the table goes before the file access it
// refers to, that before the database file, and the temporary directory last.
class TableIOTest : public ::testing::Test {
 protected:
  void SetUp() override { path_ = dir_.File("t.dat"); }

  // Builds the database with one table named t and its indexes, then opens it through the
  // fixture's members. Indexes get their numbers in the order given, after one the table may have
  // created itself.
  void Create(
      table_test::DbOptions options, const std::vector<TFieldItem>& fields,
      const std::vector<std::tuple<std::string, uint8_t, std::vector<std::string>>>& indexes = {}) {
    table_test::CreateDb(path_, options);
    auto io = table_test::OpenDb(path_, &link_);
    ASSERT_TRUE(io->CreateTable("t", fields));
    for (const auto& [name, options, names] : indexes)
      ASSERT_TRUE(io->CreateIndex("t", name, options, names));
    Reopen();
  }

  void Reopen() {
    // The table refers to file_ and file_ to io_, so they are released in this order. Releasing
    // all three before opening again means nothing cached carries over.
    table_.reset();
    file_.reset();
    io_.reset();
    io_ = table_test::OpenDb(path_, &link_);
    file_ = std::make_unique<RecordingFile>(*io_);
    table_ = std::make_unique<TTinyTableIO>(*file_);
    table_->SetTableName("t");
    table_->Open();
  }

  // Entry 0 suffices because each test database holds the single table t.
  int32_t TableHeaderOffset() { return io_->TableTab().TableHeaderOffset[0]; }

  table_test::TempDir dir_;
  std::string path_;
  table_test::FastLockLink link_;
  std::unique_ptr<TTinyDBFileIO> io_;
  std::unique_ptr<RecordingFile> file_;
  std::unique_ptr<TTinyTableIO> table_;
};

TEST_F(TableIOTest, UnknownTableIsRefused) {
  Create({}, {NewFieldItem("id", ftInteger)});
  TTinyTableIO other(*io_);
  other.SetTableName("nope");
  try {
    other.Open();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "表“nope”未找到");
  }
  // A failed Open must not count as an open, or a later Close would be out of balance.
  EXPECT_EQ(other.RefCount(), 0);
}

TEST_F(TableIOTest, LoadsDefinitionsAndLayout) {
  Create({},
         {NewFieldItem("id", ftAutoInc), NewFieldItem("name", ftString, 64),
          NewFieldItem("note", ftMemo), NewFieldItem("when", ftDateTime)},
         {{"by_name", tiUnique | tiCaseInsensitive, {"name"}}});
  // The auto-increment field got its primary index when the table was created.
  EXPECT_EQ(table_->FieldDefs().Count(), 4);
  EXPECT_EQ(table_->FieldDefs().Items(1).FieldSize, 64);
  // An integer takes 4 bytes, a string its 64 characters plus a terminator, a memo 20 bytes and a
  // date-time 8: 0, 4, 4 + 65 = 69, 69 + 20 = 89, and 97 in total.
  EXPECT_EQ(table_->FieldOffsets(), (TIntegerAry{0, 4, 69, 89}));
  EXPECT_EQ(table_->RecSize(), 97);
  EXPECT_EQ(table_->AutoIncFieldIdx(), 0);
  // The automatic primary index comes first, so the requested by_name is number 1.
  EXPECT_EQ(table_->GetPrimaryIndexIdx(), 0);
  EXPECT_EQ(table_->IndexDefs().Items(0).FieldIdxes, (TIntegerAry{0}));
  EXPECT_EQ(table_->IndexDefs().Items(1).Name(), "by_name");
  EXPECT_EQ(table_->IndexDefs().Items(1).FieldIdxes, (TIntegerAry{1}));
  // One list for the physical order plus one for each of the two indexes.
  EXPECT_EQ(table_->IndexListCount(), 3);
  // Opens are counted. The definitions go with the second Close, which brings the count to 0, and
  // one more Close leaves it there.
  table_->Open();
  EXPECT_EQ(table_->RefCount(), 2);
  table_->Close();
  table_->Close();
  EXPECT_EQ(table_->FieldDefs().Count(), 0);
  table_->Close();
  EXPECT_EQ(table_->RefCount(), 0);
}

// The first record: record-table block at the old end of the file, the fixed
// part right behind it, the header fields in place, and every index chain
// started with entry (0, -1).
TEST_F(TableIOTest, FirstRecordPlacement) {
  Create({}, {NewFieldItem("id", ftInteger), NewFieldItem("name", ftString, 7)},
         {{"a", 0, {"id"}}, {"b", 0, {"name"}}});
  // New blocks and records are placed at the end of the file, so the old size is the address of
  // the first block.
  const int64_t before = io_->FileSize();
  RecordImage rec(*table_);
  rec.Set<int32_t>(0, 42).SetText(1, "abc");
  table_->AppendRecordData(rec.Buffers(), false);

  const auto bytes = ReadAll(path_);
  const int32_t th = TableHeaderOffset();
  // The string field takes its 7 characters plus a terminator.
  const int32_t recSize = 4 + 8;
  EXPECT_EQ(I32(bytes, th + 33), before);  // record-table offset
  EXPECT_EQ(I32(bytes, th + 37), 1);       // record total
  EXPECT_EQ(I32(bytes, before), 0);        // link of the only block
  // A record-table block is a 4-byte link followed by 1024 entries of 5 bytes, an offset and a
  // deleted flag: 4 + 5120 = 5124. The record itself starts right behind that.
  EXPECT_EQ(I32(bytes, before + 4), before + 5124);
  EXPECT_EQ(bytes[before + 8], 0);  // deleted flag
  const int64_t fixed = before + 5124;
  EXPECT_EQ(I32(bytes, fixed), 42);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[fixed + 4]), 8),
            std::string("abc\0\0\0\0\0", 8));
  // Two index-table blocks follow, each started by its own entry 0.
  int64_t block = fixed + recSize;
  for (int i = 0; i < 2; ++i) {
    // Index headers lie one after another, 78 bytes each.
    const int64_t ih = th + 4181 + 78 * i;
    EXPECT_EQ(I32(bytes, ih + 66), block) << i;  // index-table offset
    EXPECT_EQ(I32(bytes, ih + 70), 0) << i;      // head record
    // An index-table block starts with the link to the next block, 0 for none. Entry 0 follows as
    // the pair of record number 0 and next record -1, which ends the chain.
    EXPECT_EQ(I32(bytes, block), 0);
    EXPECT_EQ(I32(bytes, block + 4), 0);
    EXPECT_EQ(I32(bytes, block + 8), -1);
    // 4 bytes of link plus 1024 entries of 8 bytes.
    block += 8196;
  }
  EXPECT_EQ(static_cast<int64_t>(bytes.size()), block);

  // The second record's fixed part goes to the end of the file, no block between.
  rec.Set<int32_t>(0, 7).SetText(1, "b");
  table_->AppendRecordData(rec.Buffers(), false);
  const auto after = ReadAll(path_);
  // The second entry starts 5 bytes after the first and holds the former end of the file as its
  // offset.
  EXPECT_EQ(I32(after, before + 4 + 5), block);
  EXPECT_EQ(static_cast<int64_t>(after.size()), block + recSize);
}

TEST_F(TableIOTest, EveryThousandTwentyFourthRecordStartsLinkedBlocks) {
  Create({}, {NewFieldItem("id", ftInteger)}, {{"by_id", tiDescending, {"id"}}});
  RecordImage rec(*table_);
  // 2049 is two full blocks of 1024 plus one record, which forces a third block in both tables.
  for (int32_t n = 0; n < 2049; ++n) {
    rec.Set<int32_t>(0, n);
    table_->AppendRecordData(rec.Buffers(), false);
  }
  ASSERT_EQ(table_->RecTabBlockOffsets().size(), 3u);
  ASSERT_EQ(table_->IdxTabBlockOffsets()[0].size(), 3u);
  const auto bytes = ReadAll(path_);
  for (int k = 0; k < 3; ++k) {
    const int32_t rb = table_->RecTabBlockOffsets()[k];
    const int32_t ib = table_->IdxTabBlockOffsets()[0][k];
    // Each block links to the next one and the last holds 0.
    const int32_t nextR = k < 2 ? table_->RecTabBlockOffsets()[k + 1] : 0;
    const int32_t nextI = k < 2 ? table_->IdxTabBlockOffsets()[0][k + 1] : 0;
    EXPECT_EQ(I32(bytes, rb), nextR) << k;
    EXPECT_EQ(I32(bytes, ib), nextI) << k;
    // The block's first record lies directly behind it.
    EXPECT_EQ(I32(bytes, rb + 4), rb + 5124) << k;
    if (k == 2) {
      EXPECT_EQ(I32(bytes, rb + 4 + 5), 0);  // one entry used in the last block
    }
  }
  Reopen();
  const TIndexList& byId = table_->ListOfIndex(0);
  ASSERT_EQ(byId.Count(), 2049);
  // Record n holds the value n and the index is descending, so position 0 is record 2048 and
  // position 2048 is record 0.
  for (int32_t p = 0; p < 2049; ++p) ASSERT_EQ(byId.At(p).RecIndex, 2048 - p);
}

// The parameter is the length of the blob in bytes.
class BlobAreaTest : public TableIOTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(BlobAreaTest, AreaIsLengthRoundedUpPastNextMultipleOf64) {
  const int32_t length = GetParam();
  Create({}, {NewFieldItem("id", ftInteger), NewFieldItem("data", ftBlob)});
  RecordImage rec(*table_);
  std::string content(static_cast<size_t>(length), '\0');
  // Cycling letters make content that is shifted or cut visible in the comparison.
  for (int32_t i = 0; i < length; ++i) content[i] = static_cast<char>('a' + i % 26);
  rec.Set<int32_t>(0, 1).SetBlob(1, content);
  table_->AppendRecordData(rec.Buffers(), false);
  rec.Set<int32_t>(0, 2).SetBlob(1, "x");
  table_->AppendRecordData(rec.Buffers(), false);

  const auto bytes = ReadAll(path_);
  const int32_t fixed = table_->PhysicalList().At(0).DataOffset;
  // The blob's header sits in the fixed part, behind the 4-byte integer; the content lies outside
  // it.
  const fmt::TBlobHeader blob = fmt::TBlobHeader::DecodeFrom(&bytes[fixed + 4]);
  // The area is larger than the content in each case: 0 and 63 give 64, while 64 gives 128 because
  // an exact multiple gets a whole extra step.
  const int32_t area = length - length % 64 + 64;
  EXPECT_EQ(blob.DataOffset, fixed + table_->RecSize());
  EXPECT_EQ(blob.DataSize, length);
  EXPECT_EQ(blob.AreaSize, area);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[blob.DataOffset]), length), content);
  // The unused rest of the area must be zeros on disk.
  for (int32_t i = length; i < area; ++i) ASSERT_EQ(bytes[blob.DataOffset + i], 0) << i;
  // The next record starts right after the area.
  EXPECT_EQ(table_->PhysicalList().At(1).DataOffset, blob.DataOffset + area);

  Reopen();
  RecordImage back(*table_);
  table_->ReadRecordData(back.Buffers(), table_->PhysicalList(), 0);
  EXPECT_EQ(back.Blob(1), content);
}

// The lengths cover an empty blob, one byte below a step, exactly a step, and one mebibyte.
INSTANTIATE_TEST_SUITE_P(StoredLengths, BlobAreaTest, ::testing::Values(0, 63, 64, 1 << 20));

TEST_F(TableIOTest, UnreadBlobIsNeverFetched) {
  Create({.encrypt = true, .compress = true},
         {NewFieldItem("id", ftInteger), NewFieldItem("data", ftBlob)});
  RecordImage rec(*table_);
  rec.Set<int32_t>(0, 5).SetBlob(1, std::string(1 << 20, 'q'));
  table_->AppendRecordData(rec.Buffers(), false);
  Reopen();
  // Drops the reads made while opening, so that only those of the single record remain.
  file_->reads.clear();
  RecordImage back(*table_);
  table_->ReadRecordData(back.Buffers(), table_->PhysicalList(), 0);
  EXPECT_EQ(back.Get<int32_t>(0), 5);
  // One read no longer than the fixed part fetches the record; the blob of one mebibyte is left on
  // disk although the record refers to it.
  for (const auto& op : file_->reads) EXPECT_LE(op.size, table_->RecSize());
  EXPECT_EQ(file_->reads.size(), 1u);
  EXPECT_EQ(back.Blob(1), std::string(1 << 20, 'q'));  // fetched on first use
}

TEST_F(TableIOTest, AutoIncrementCounter) {
  Create({}, {NewFieldItem("id", ftAutoInc), NewFieldItem("v", ftInteger)});
  struct Step {
    int32_t given;
    int32_t stored;
    int32_t counter;
  };
  // 0 asks for the next number. A larger given value raises the counter and a smaller one is
  // stored without lowering it: after 10 and 5 the counter is still 10, so the next 0 gives 11.
  const Step steps[] = {{0, 1, 1}, {0, 2, 2}, {10, 10, 10}, {5, 5, 10}, {0, 11, 11}};
  RecordImage rec(*table_);
  for (const Step& s : steps) {
    rec.Set<int32_t>(0, s.given);
    table_->AppendRecordData(rec.Buffers(), false);
    // The number assigned is written back into the caller's buffer.
    EXPECT_EQ(rec.Get<int32_t>(0), s.stored) << s.given;
    EXPECT_EQ(table_->TableHeader().AutoIncCounter, s.counter) << s.given;
  }
  Reopen();
  EXPECT_EQ(table_->TableHeader().AutoIncCounter, 11);
  RecordImage back(*table_);
  // Record 3 is the one given 5, below the counter of that moment.
  table_->ReadRecordData(back.Buffers(), table_->PhysicalList(), 3);
  EXPECT_EQ(back.Get<int32_t>(0), 5);

  // A rewrite that gives the field 0 keeps the stored value and the record's place.
  const auto order = table_->ListOfIndex(0).ToVector();
  back.Set<int32_t>(0, 0).Set<int32_t>(1, 99);
  // Record 0 holds the id 1. Storing the 0 from the buffer instead would lose the id and could
  // move the record in the primary index.
  table_->ModifyRecordData(back.Buffers(), 0);
  EXPECT_EQ(table_->ListOfIndex(0).ToVector(), order);
  Reopen();
  table_->ReadRecordData(back.Buffers(), table_->PhysicalList(), 0);
  EXPECT_EQ(back.Get<int32_t>(0), 1);
  EXPECT_EQ(back.Get<int32_t>(1), 99);
}

TEST_F(TableIOTest, IndexCreatedByAnotherWriterIsKeptUp) {
  Create({}, {NewFieldItem("k", ftInteger)});
  {
    // The table was opened before this index existed, so its appends must notice the changed
    // header, load the new definition and link their records into it.
    auto other = table_test::OpenDb(path_, &link_);
    ASSERT_TRUE(other->CreateIndex("t", "by_k", tiDescending, {"k"}));
  }
  RecordImage rec(*table_);
  for (int32_t k : {1, 2}) {
    rec.Set<int32_t>(0, k);
    table_->AppendRecordData(rec.Buffers(), false);
  }
  EXPECT_EQ(table_->IndexDefs().Count(), 1);
  Reopen();
  ASSERT_EQ(table_->ListOfIndex(0).Count(), 2);
  // The index is descending, so the record with k = 2 comes first.
  EXPECT_EQ(table_->ListOfIndex(0).At(0).RecIndex, 1);
}

TEST_F(TableIOTest, UniqueKeys) {
  Create({}, {NewFieldItem("a", ftInteger), NewFieldItem("name", ftString, 16)},
         {{"pk", tiPrimary, {"a", "name"}}, {"ci", tiUnique | tiCaseInsensitive, {"name"}}});
  RecordImage rec(*table_);
  rec.Set<int32_t>(0, 1).SetText(1, "Alpha");
  table_->AppendRecordData(rec.Buffers(), false);
  const int64_t size = io_->FileSize();
  struct Case {
    int32_t a;
    const char* name;
    const char* message;
  };
  // The first row breaks both indexes and the message names the key of pk, the first of them. The
  // other two differ in a and clash only in ci. The message quotes the value as given, not as
  // stored.
  const Case clashes[] = {
      {1, "Alpha", "无效的唯一字段值“1,Alpha”"},
      {2, "ALPHA", "无效的唯一字段值“ALPHA”"},
      {3, "alpha", "无效的唯一字段值“alpha”"},
  };
  for (const Case& c : clashes) {
    rec.Set<int32_t>(0, c.a).SetText(1, c.name);
    try {
      table_->AppendRecordData(rec.Buffers(), false);
      ADD_FAILURE() << c.name;
    } catch (const EDatabaseError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // Every unique index has to be checked before the first write, otherwise a refused record would
  // leave bytes in the file or entries in some of the lists.
  EXPECT_EQ(io_->FileSize(), size);  // refused before anything was written
  EXPECT_EQ(table_->PhysicalList().Count(), 1);

  rec.Set<int32_t>(0, 2).SetText(1, "Beta");
  table_->AppendRecordData(rec.Buffers(), false);
  // Rewriting a record with its own key is fine; taking another's is not.
  rec.Set<int32_t>(0, 2).SetText(1, "Beta");
  EXPECT_NO_THROW(table_->ModifyRecordData(rec.Buffers(), 1));
  rec.SetText(1, "alpha");
  // Record 1 would take the name of record 0, equal when case is ignored.
  EXPECT_THROW(table_->ModifyRecordData(rec.Buffers(), 1), EDatabaseError);
}

TEST_F(TableIOTest, SearchesOverEqualKeys) {
  Create({}, {NewFieldItem("k", ftInteger), NewFieldItem("tag", ftString, 8)},
         {{"by_k", 0, {"k"}}});
  RecordImage key(*table_);
  // A value outside the expected results, so the check below proves that the search sets the state
  // even when it finds nothing.
  int32_t state = 99;
  key.Set<int32_t>(0, 5);
  EXPECT_EQ(table_->SearchIndexExact(key.Buffers(), table_->ListOfIndex(0), false, 0, state, 0),
            -1);
  EXPECT_EQ(state, kSearchEmpty);
  EXPECT_EQ(table_->GetInsertPos(key.Buffers(), 0), 0);

  RecordImage rec(*table_);
  for (int32_t k : {1, 5, 5, 9, 5}) {
    rec.Set<int32_t>(0, k);
    table_->AppendRecordData(rec.Buffers(), false);
  }
  const TIndexList& list = table_->ListOfIndex(0);
  // An equal key goes right after the equal entry the search lands on: record 4
  // met record 1 first.
  EXPECT_EQ(list.At(1).RecIndex, 1);
  // The keys in list order are 1, 5, 5, 5, 9, held by records 0, 1, 4, 2, 3. Equal keys therefore
  // need not stand in the order of arrival.
  EXPECT_EQ(list.At(2).RecIndex, 4);
  EXPECT_EQ(list.At(3).RecIndex, 2);
  // With true the search gives the first of the equal entries, position 1; with false, in the next
  // call, the last one, position 3.
  EXPECT_EQ(table_->SearchIndexBound(key.Buffers(), list, false, 0, state, true, 0), 1);
  EXPECT_EQ(state, kSearchFound);
  EXPECT_EQ(table_->SearchIndexBound(key.Buffers(), list, false, 0, state, false, 0), 3);
  EXPECT_EQ(state, kSearchFound);
  key.Set<int32_t>(0, 7);
  // For a missing key the result is a neighbour and the state tells on which side the key belongs:
  // position 3 with kSearchAfter or position 4 without it both mean inserting at 4, before the 9.
  const int32_t at = table_->SearchIndexBound(key.Buffers(), list, false, 0, state, true, 0);
  EXPECT_NE(state, kSearchFound);
  // The lower bound of a missing key is where it would be inserted.
  EXPECT_EQ(state == kSearchAfter ? at + 1 : at, 4);
  EXPECT_EQ(table_->GetInsertPos(key.Buffers(), 0), 4);
}

TEST_F(TableIOTest, DescendingAndCaseInsensitiveOrder) {
  Create({}, {NewFieldItem("name", ftString, 16)},
         {{"down", tiDescending, {"name"}}, {"ci", tiCaseInsensitive, {"name"}}});
  RecordImage rec(*table_);
  for (const char* name : {"beta", "Alpha", "gamma", "ALPHA", "Beta"}) {
    rec.SetText(0, name);
    table_->AppendRecordData(rec.Buffers(), false);
  }
  // Reads the names back through an index, so the result shows the order of that index's list.
  auto names = [&](int32_t index) {
    std::vector<std::string> out;
    RecordImage r(*table_);
    for (int32_t p = 0; p < table_->ListOfIndex(index).Count(); ++p) {
      table_->ReadRecordData(r.Buffers(), table_->ListOfIndex(index), p);
      out.push_back(r.Text(0));
    }
    return out;
  };
  const auto down = names(0);
  // Checks only that no name is smaller than the one after it, by the table's own comparison with
  // case respected.
  for (size_t i = 1; i < down.size(); ++i)
    EXPECT_GE(TTinyTableIO::CompareFieldValue(down[i - 1].c_str(), down[i].c_str(), ftString, 17,
                                              false, false),
              0);
  EXPECT_EQ(down.front(), "gamma");
  // Case-blind: equal keys keep their arrival order.
  EXPECT_EQ(names(1), (std::vector<std::string>{"Alpha", "ALPHA", "beta", "Beta", "gamma"}));
  Reopen();
  // The order now comes from the chain on disk, so equal keys keep the places they had in memory.
  EXPECT_EQ(names(1), (std::vector<std::string>{"Alpha", "ALPHA", "beta", "Beta", "gamma"}));

  RecordImage key(*table_);
  key.SetText(0, "ALP");
  int32_t state;
  // The partial search matches "ALP" against the beginning of the keys, ignoring case, and lands
  // on the first match, Alpha.
  const int32_t at =
      table_->SearchIndexBound(key.Buffers(), table_->ListOfIndex(1), true, 0, state, true, 1);
  EXPECT_EQ(state, kSearchFound);
  EXPECT_EQ(at, 0);
}

TEST_F(TableIOTest, ModifyKeepingPositionWritesNoIndexEntry) {
  Create({}, {NewFieldItem("k", ftInteger), NewFieldItem("v", ftInteger)},
         {{"by_k", 0, {"k"}}, {"by_v", 0, {"v"}}});
  RecordImage rec(*table_);
  for (int32_t k : {10, 20, 30}) {
    rec.Set<int32_t>(0, k).Set<int32_t>(1, k);
    table_->AppendRecordData(rec.Buffers(), false);
  }
  // Counts the recorded writes that start inside any index-table block. Writes to the record or to
  // the headers are not counted.
  auto indexWrites = [&] {
    int count = 0;
    for (const auto& op : file_->writes)
      for (const auto& blocks : table_->IdxTabBlockOffsets())
        for (int32_t b : blocks)
          if (op.position >= b && op.position < b + fmt::kIndexTabBlockSize) ++count;
    return count;
  };
  file_->writes.clear();
  rec.Set<int32_t>(0, 25).Set<int32_t>(1, 20);  // still between 10 and 30
  int moves = 0;
  // The callback reports moves within an index. With k = 25 and v = 20 record 1 stays in the
  // middle of both lists, so there is nothing to report and no link to rewrite.
  table_->ModifyRecordData(rec.Buffers(), 1, [&](int32_t, int32_t, int32_t) { ++moves; });
  EXPECT_EQ(moves, 0);
  EXPECT_EQ(indexWrites(), 0);

  file_->writes.clear();
  // v is still 20 in the buffer, so only by_k changes.
  rec.Set<int32_t>(0, 5);  // to the front of by_k
  std::vector<std::tuple<int32_t, int32_t, int32_t>> seen;
  table_->ModifyRecordData(rec.Buffers(), 1,
                           [&](int32_t i, int32_t o, int32_t n) { seen.emplace_back(i, o, n); });
  // The values are the index, the old position and the new one. by_v, number 1, must not appear.
  EXPECT_EQ(seen, (std::vector<std::tuple<int32_t, int32_t, int32_t>>{{0, 1, 0}}));
  EXPECT_GT(indexWrites(), 0);
  Reopen();
  EXPECT_EQ(table_->ListOfIndex(0).At(0).RecIndex, 1);
  EXPECT_EQ(table_->ListOfIndex(0).At(1).RecIndex, 0);
}

TEST_F(TableIOTest, DeletedRecordsLeaveListsButStayInChains) {
  Create({}, {NewFieldItem("k", ftInteger)}, {{"by_k", 0, {"k"}}});
  RecordImage rec(*table_);
  // In key order the records are 1, 2, 0, so the one deleted below sits in the middle of the
  // chain.
  for (int32_t k : {3, 1, 2}) {
    rec.Set<int32_t>(0, k);
    table_->AppendRecordData(rec.Buffers(), false);
  }
  table_->DeleteRecordData(2);  // record 2, key 2
  EXPECT_EQ(table_->PhysicalList().Count(), 2);
  EXPECT_EQ(table_->ListOfIndex(0).Count(), 2);
  Reopen();
  // The total still counts the deleted record, because record numbers and chain entries refer to
  // its place in the table.
  EXPECT_EQ(table_->TableHeader().RecordTotal, 3);
  EXPECT_TRUE(table_->RecTabItems()[2].DeleteFlag);
  ASSERT_EQ(table_->ListOfIndex(0).Count(), 2);
  EXPECT_EQ(table_->ListOfIndex(0).At(0).RecIndex, 1);
  EXPECT_EQ(table_->ListOfIndex(0).At(1).RecIndex, 0);
  // On disk the chain still runs 1 -> 2 -> 0.
  const auto bytes = ReadAll(path_);
  const int32_t b = table_->IdxTabBlockOffsets()[0][0];
  EXPECT_EQ(table_->TableHeader().IndexHeader[0].StartIndex, 1);
  // Entry n starts at b + 4 + 8 * n, and its second half, 4 bytes further, is the number of the
  // next record.
  EXPECT_EQ(I32(bytes, b + 4 + 8 * 1 + 4), 2);
  EXPECT_EQ(I32(bytes, b + 4 + 8 * 2 + 4), 0);
  EXPECT_EQ(I32(bytes, b + 4 + 8 * 0 + 4), -1);

  // A record moved past the deleted one keeps the deleted record linked.
  rec.Set<int32_t>(0, 10);
  // Position and record number agree here because the deleted record was the last one. Relinking
  // has to work on the stored chain, where record 2 still stands between the live ones.
  table_->ModifyRecordData(rec.Buffers(), 1);  // record 1 to the end
  Reopen();
  EXPECT_EQ(table_->ListOfIndex(0).At(0).RecIndex, 0);
  EXPECT_EQ(table_->ListOfIndex(0).At(1).RecIndex, 1);
}

// A long index chain loads in the order a link-by-link walk of the file gives,
// also when a link is damaged: out of the table, back to an entry reached
// before (into the middle of the chain or onto an entry the walk starts a
// piece at), or ahead past some entries.
TEST_F(TableIOTest, LongChainsLoadAsALinkByLinkWalkGivesThem) {
  Create({}, {NewFieldItem("k", ftInteger)}, {{"by_k", 0, {"k"}}});
  RecordImage rec(*table_);
  std::vector<int32_t> keys(700);
  std::iota(keys.begin(), keys.end(), 0);
  // The fixed seed gives the same order on each run, and shuffled keys make the chain jump about
  // the table instead of following the record numbers.
  std::shuffle(keys.begin(), keys.end(), std::mt19937(5));
  for (int32_t k : keys) {
    rec.Set<int32_t>(0, k);
    table_->AppendRecordData(rec.Buffers(), false);
  }
  // Going downwards keeps position and record number equal: each deletion shortens the physical
  // list only above the positions still to come.
  for (int32_t p = 650; p > 0; p -= 61) table_->DeleteRecordData(p);
  Reopen();
  // Each case below starts from a fresh copy of these bytes, so damage does not add up.
  const std::vector<uint8_t> clean = ReadAll(path_);
  const int32_t total = table_->TableHeader().RecordTotal;
  const int32_t head = table_->TableHeader().IndexHeader[0].StartIndex;
  const std::vector<int32_t> blocks(table_->IdxTabBlockOffsets()[0].begin(),
                                    table_->IdxTabBlockOffsets()[0].end());
  std::vector<bool> deleted;
  for (size_t n = 0; n < table_->RecTabItems().size(); ++n)
    deleted.push_back(table_->RecTabItems().Deleted(n));
  // File offset of the link in entry n: find its block, skip the block's own link, then the
  // entries before it and the entry's record number. For n = 1 that is 4 + 8 + 4 = 16 bytes into
  // the first block.
  auto linkAt = [&](int32_t n) {
    return int64_t{blocks[static_cast<size_t>(n / fmt::kEntriesPerBlock)]} + 4 +
           8 * (n % fmt::kEntriesPerBlock) + 4;
  };
  // The chain as the file links it, deleted entries included, or only live ones.
  auto walk = [&](const std::vector<uint8_t>& b, bool liveOnly) {
    std::vector<int32_t> out;
    std::vector<bool> seen(static_cast<size_t>(total), false);
    int32_t cur = head;
    // The reference walk ends at a link outside 0 to total - 1 or at an entry already visited.
    // Without the second condition a link leading back would repeat part of the chain.
    for (int32_t steps = 0; steps < total && cur >= 0 && cur < total && !seen[cur]; ++steps) {
      seen[cur] = true;
      if (!liveOnly || !deleted[cur]) out.push_back(cur);
      cur = I32(b, linkAt(cur));
    }
    return out;
  };
  const std::vector<int32_t> chain = walk(clean, false);
  ASSERT_EQ(chain.size(), static_cast<size_t>(total));
  size_t pieceStart = 0;  // an entry before position 500 whose number is a multiple of 32
  // The loop runs on after a match, so the last such position is kept.
  for (size_t j = 0; j < 500; ++j)
    if (chain[j] % 32 == 0) pieceStart = j;
  // Each pair is a chain position and the new value of its link. Position 0 stands for no damage;
  // 5000 lies outside the 700 records; chain[250] skips positions 201 to 249; chain[100] and
  // chain[pieceStart] lead back.
  const std::pair<size_t, int32_t> damages[] = {
      {0, -1}, {400, chain[100]}, {300, 5000}, {200, chain[250]}, {500, chain[pieceStart]}};
  for (const auto& [from, to] : damages) {
    SCOPED_TRACE("link of chain position " + std::to_string(from) + " to " + std::to_string(to));
    std::vector<uint8_t> bytes = clean;
    if (from > 0) fmt::EncodeInt32(bytes.data() + linkAt(chain[from]), to);
    {
      std::ofstream out(path_, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    }
    auto io = table_test::OpenDb(path_, &link_);
    TTinyTableIO table(*io);
    table.SetTableName("t");
    // Mending is switched off so that the damaged link itself is what gets loaded.
    table.SetMendOnOpen(false);
    table.Open();
    std::vector<int32_t> loaded;
    for (const TRecordRef& ref : table.ListOfIndex(0).ToVector()) loaded.push_back(ref.RecIndex);
    // Deleted entries are followed but not listed. With the link at position 300 broken, for
    // example, only the live records among the first 301 entries may load.
    EXPECT_EQ(loaded, walk(bytes, true));
  }
}

TEST_F(TableIOTest, PositionConversions) {
  Create({}, {NewFieldItem("k", ftInteger)}, {{"by_k", tiDescending, {"k"}}});
  RecordImage rec(*table_);
  for (int32_t k : {1, 2, 3}) {
    rec.Set<int32_t>(0, k);
    table_->AppendRecordData(rec.Buffers(), false);
  }
  // The index is descending, so its positions 0, 1, 2 hold the records 2, 1, 0.
  EXPECT_EQ(table_->IndexPosToPhysical(0, 0), 2);
  // The arguments are the list converted from, the position and the list converted to, with -1 for
  // the physical list. Record 0 is last in the index, so the reverse conversion below gives 2 as
  // well.
  EXPECT_EQ(table_->ConvertPos(0, 0, -1), 2);
  EXPECT_EQ(table_->ConvertPos(-1, 0, 0), 2);
  EXPECT_EQ(table_->ConvertPos(0, 1, 0), 1);
  // Position 3 is one past the end. A position outside the list gives -1 instead of raising.
  EXPECT_EQ(table_->ConvertPos(0, 3, -1), -1);
  EXPECT_EQ(table_->PosToPhysical(table_->ListOfIndex(0), -1), -1);
}

}  // namespace
}  // namespace engine
