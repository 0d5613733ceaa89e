// ReadRecordsData gives exactly what ReadRecordData gives position by position:
// across runs broken by record-table blocks and blobs, through index lists,
// after another process appended, changed and deleted records, and when the
// file was cut short under a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/DatabaseError.h"
#include "engine/TableTestSupport.h"
#include "engine/TinyTableIO.h"
#include "platform/ProcessTestSupport.h"

namespace engine {
namespace {

using table_test::RecordImage;

// Reads the same position lists in two ways, as a run with a callback per record and as single
// reads by position, and expects equal results. Each test opens the fixture's database through
// OpenTable and appends records; the comparing tests then turn what both readers deliver into
// strings, so that whole vectors can be compared. A failed read becomes a final "!", which lets a
// damaged file be compared the same way. OpenTable's members are built in the order link, file
// object, table, because each later one is given the one before it, and they are destroyed in
// reverse.
struct OpenTable {
  explicit OpenTable(const std::string& path) : io(table_test::OpenDb(path, &link)), table(*io) {
    table.SetTableName("t");
    table.Open();
  }
  table_test::FastLockLink link;
  std::unique_ptr<TTinyDBFileIO> io;
  TTinyTableIO table;
};

// The fixture's table has key and name, and data as a third field only in the blob layout, so a
// count above two tells the layouts apart.
bool HasBlob(TTinyTableIO& table) {
  return table.FieldDefs().Count() > 2;
}

// A record's values as read: key, text and the blob's content.
std::string Values(TTinyTableIO& table, RecordImage& rec) {
  return std::to_string(rec.Get<int32_t>(0)) + "|" + rec.Text(1) + "|" +
         (HasBlob(table) ? rec.Blob(2) : "");
}

// What a record-by-record walk of list gives; "!" marks a read that failed.
std::vector<std::string> ByRecord(TTinyTableIO& table, const TIndexList& list) {
  RecordImage rec(table);
  std::vector<std::string> out;
  for (int32_t p = 0; p < list.Count(); ++p) {
    try {
      table.ReadRecordData(rec.Buffers(), list, p);
      out.push_back(Values(table, rec));
    } catch (const EStreamError&) {
      out.push_back("!");
      // Stopping here gives the same shape as ByRuns, where the first exception ends the run: the
      // values read so far, then one "!".
      break;
    }
  }
  return out;
}

// Reads from first to the end of list in one call. The callback turns the values into a string at
// once, because the next record of the run arrives in the same rec buffers.
std::vector<std::string> ByRuns(TTinyTableIO& table, const TIndexList& list, int32_t first = 0) {
  RecordImage rec(table);
  std::vector<std::string> out;
  int32_t expectedPos = first;
  try {
    table.ReadRecordsData(rec.Buffers(), list, first, list.Count() - first, [&](int32_t pos) {
      // Positions must rise by one from first. The increment happens whether or not the comparison
      // holds, so one wrong position does not shift the later checks.
      EXPECT_EQ(pos, expectedPos++);
      out.push_back(Values(table, rec));
      return true;
    });
  } catch (const EStreamError&) {
    out.push_back("!");
  }
  return out;
}

// The blob's letter follows from the key: key 7 gives 100 times 'h', key 57 gives 'f' (57 % 26 =
// 5). A blob delivered with a neighbouring record therefore shows up in Values. In the layout
// without a blob field withBlob has no effect.
void Append(TTinyTableIO& table, int32_t key, bool withBlob) {
  RecordImage rec(table);
  rec.Set<int32_t>(0, key).SetText(1, "name " + std::to_string(key));
  if (withBlob && HasBlob(table))
    rec.SetBlob(2, std::string(100, static_cast<char>('a' + key % 26)));
  table.AppendRecordData(rec.Buffers(), false);
}

// With a blob field every fixed part is followed by its blob area, so no two
// records are adjacent; without one, records appended in turn are.
class TableReadRunTest : public ::testing::TestWithParam<bool> {
 protected:
  // The file object is local, so it is gone before a test opens the database for itself. The
  // descending index puts the names in another order than the one the records are appended in.
  void SetUp() override {
    table_test::CreateDb(path_, {.encrypt = true});
    auto io = table_test::OpenDb(path_, &link_);
    std::vector<TFieldItem> fields = {NewFieldItem("key", ftInteger),
                                      NewFieldItem("name", ftString, 20)};
    if (GetParam()) fields.push_back(NewFieldItem("data", ftBlob));
    ASSERT_TRUE(io->CreateTable("t", fields));
    ASSERT_TRUE(io->CreateIndex("t", "by_name", tiDescending, {"name"}));
  }

  // Records past a record-table block (1024 entries), and some deleted.
  void Fill(TTinyTableIO& table) {
    // Keys 7, 57 and so on up to 1257 get a blob, 26 records in all.
    for (int32_t key = 0; key < 1300; ++key) Append(table, key, key % 50 == 7);
    // Positions 1200, 1103 and so on down to 36 are deleted, 13 records, which leaves 1287. Going
    // downwards keeps each deletion from shifting the positions still to be deleted.
    for (int32_t p = 1200; p > 0; p -= 97) table.DeleteRecordData(p);
  }

  // Declared first because path_ is initialised from it. It is also destroyed last, so the folder
  // is removed after the other members are gone.
  table_test::TempDir dir_;
  std::string path_ = dir_.File("runs.dat");
  table_test::FastLockLink link_;
};

TEST_P(TableReadRunTest, RunsGiveWhatRecordByRecordReadsGive) {
  OpenTable t(path_);
  Fill(t.table);
  for (int32_t slot = 0; slot < t.table.IndexListCount(); ++slot) {
    SCOPED_TRACE("list " + std::to_string(slot));
    const TIndexList& list = t.table.IndexLists(slot);
    const std::vector<std::string> expected = ByRecord(t.table, list);
    // ByRecord stops at its first failure, so a walk that broke off before the last position would
    // be too short here.
    ASSERT_EQ(expected.size(), static_cast<size_t>(list.Count()));
    EXPECT_EQ(ByRuns(t.table, list), expected);
    // A run that starts inside the list must give the tail of the same values, 1287 - 63 = 1224 of
    // them.
    EXPECT_EQ(ByRuns(t.table, list, 63),
              std::vector<std::string>(expected.begin() + 63, expected.end()));
  }
}

TEST_P(TableReadRunTest, StopsWhenAskedAndRefusesPositionsOutsideTheList) {
  OpenTable t(path_);
  for (int32_t key = 0; key < 10; ++key) Append(t.table, key, false);
  RecordImage rec(t.table);
  const TIndexList& list = t.table.PhysicalList();
  std::vector<int32_t> seen;
  // Keys equal positions here. The callback returns false only once it has been given position 4,
  // so that record is still seen and 5 to 9 are not.
  t.table.ReadRecordsData(rec.Buffers(), list, 2, 8, [&](int32_t pos) {
    seen.push_back(rec.Get<int32_t>(0));
    return pos < 4;
  });
  EXPECT_EQ(seen, (std::vector<int32_t>{2, 3, 4}));
  // With ten records the last position is 9: the first pair starts before the list, the second
  // needs position 10 as well, and the third starts just past the end.
  for (auto [first, count] : {std::pair{-1, 2}, {9, 2}, {10, 1}}) {
    try {
      t.table.ReadRecordsData(rec.Buffers(), list, first, count, {});
      ADD_FAILURE() << first << "+" << count << " was accepted";
    } catch (const EDatabaseError& e) {
      EXPECT_STREQ(e.what(), "记录位置无效");
    }
  }
}

TEST_P(TableReadRunTest, OnRecordMayReadOtherRecords) {
  OpenTable t(path_);
  for (int32_t key = 0; key < 150; ++key) Append(t.table, key, true);
  const TIndexList& list = t.table.PhysicalList();
  RecordImage rec(t.table);
  RecordImage other(t.table);
  other.Buffers().Items(1).Active = false;
  std::vector<int32_t> keys;
  t.table.ReadRecordsData(rec.Buffers(), list, 0, list.Count(), [&](int32_t pos) {
    // Reads the mirrored position, 149 while the run is at 0, into a second image. The checks on
    // rec come after this read, so they fail if it disturbs the record the run has just delivered.
    t.table.ReadRecordData(other.Buffers(), list, list.Count() - 1 - pos);
    keys.push_back(rec.Get<int32_t>(0));
    EXPECT_EQ(rec.Text(1), "name " + std::to_string(pos));
    EXPECT_EQ(other.Get<int32_t>(0), list.Count() - 1 - pos);
    return true;
  });
  ASSERT_EQ(keys.size(), 150u);
  for (int32_t k = 0; k < 150; ++k) EXPECT_EQ(keys[static_cast<size_t>(k)], k);
}

// A buffer shorter than its field's slot gets the slot's first bytes and no
// more, in a run as in a single read.
TEST_P(TableReadRunTest, ShortBuffersGetTheFirstBytesOfTheirSlot) {
  OpenTable t(path_);
  for (int32_t key = 0; key < 70; ++key) Append(t.table, key, false);
  const TIndexList& list = t.table.PhysicalList();
  auto shortRead = [&](bool runs) {
    std::vector<std::string> out;
    std::vector<uint8_t> key(4), name(6 + 4, 0xEE);  // 6 of the 21 slot bytes, then a guard
    TFieldBuffers buffers;
    buffers.Add(key.data(), ftInteger, 4);
    buffers.Add(name.data(), ftString, 6);
    auto take = [&] {
      out.push_back(std::string(name.begin(), name.end()) + "#" + std::to_string(key[0]));
      return true;
    };
    if (runs) {
      t.table.ReadRecordsData(buffers, list, 0, list.Count(), [&](int32_t) { return take(); });
    } else {
      for (int32_t p = 0; p < list.Count(); ++p) {
        t.table.ReadRecordData(buffers, list, p);
        take();
      }
    }
    return out;
  };
  const std::vector<std::string> single = shortRead(false);
  ASSERT_EQ(single.size(), 70u);
  // Key 12 has the text "name 12", of which six bytes are "name 1"; the four guard bytes must
  // still be 0xEE. One byte of the key is enough, as the keys stay below 70.
  EXPECT_EQ(single[12], std::string("name 1") + std::string(4, '\xEE') + "#12");
  EXPECT_EQ(shortRead(true), single);
}

TEST_P(TableReadRunTest, AgreeAfterAnotherProcessChangedTheTable) {
  OpenTable t(path_);
  Fill(t.table);
  // The other process appends, rewrites and deletes records of the lists this
  // one holds.
  testsupport::Child other([&] {
    OpenTable o(path_);
    for (int32_t key = 5000; key < 5100; ++key) Append(o.table, key, key % 10 == 0);
    RecordImage rec(o.table);
    // Rewrites the 11 positions 10, 47 and so on up to 380. Position 269 is among those deleted
    // below, so one record is first changed and then removed.
    for (int32_t p = 10; p < 400; p += 37) {
      rec.Set<int32_t>(0, 9000 + p).SetText(1, "changed " + std::to_string(p));
      o.table.ModifyRecordData(rec.Buffers(), p);
    }
    // Ten deletions, from 300 down to 21, again downwards so that the remaining positions keep
    // their meaning.
    for (int32_t p = 300; p > 0; p -= 31) o.table.DeleteRecordData(p);
    return 0;
  });
  ASSERT_EQ(other.Wait(), 0);
  for (int32_t slot = 0; slot < t.table.IndexListCount(); ++slot) {
    SCOPED_TRACE("held list " + std::to_string(slot));
    // The expectation is only that both readers agree on the held lists, whatever they find there;
    // no particular values are demanded.
    EXPECT_EQ(ByRuns(t.table, t.table.IndexLists(slot)),
              ByRecord(t.table, t.table.IndexLists(slot)));
  }
  // A write takes up the other process's changes; reads follow the new lists.
  Append(t.table, 7777, true);
  // 1300 filled less 13 deleted by Fill, plus 100 appended and 10 deleted by the other process,
  // plus the record just written: 1378.
  ASSERT_EQ(t.table.PhysicalList().Count(), 1300 - 13 + 100 - 10 + 1);
  for (int32_t slot = 0; slot < t.table.IndexListCount(); ++slot) {
    SCOPED_TRACE("refreshed list " + std::to_string(slot));
    EXPECT_EQ(ByRuns(t.table, t.table.IndexLists(slot)),
              ByRecord(t.table, t.table.IndexLists(slot)));
  }
}

TEST_P(TableReadRunTest, FileCutShortUnderARunGivesTheRecordsBeforeTheCut) {
  OpenTable t(path_);
  for (int32_t key = 0; key < 200; ++key) Append(t.table, key, false);
  const TIndexList& list = t.table.PhysicalList();
  // Ten bytes of the record at position 150 remain, too few for its 4-byte key and 21-byte name
  // slot.
  const int64_t cut = list.At(150).DataOffset + 10;
  std::filesystem::resize_file(path_, static_cast<uintmax_t>(cut));
  const std::vector<std::string> expected = ByRecord(t.table, list);
  // Positions 0 to 149 are whole and give 150 values; the failure at 150 adds the "!". The run
  // must likewise hand over all 150 before it fails.
  ASSERT_EQ(expected.size(), 151u);
  EXPECT_EQ(expected.back(), "!");
  EXPECT_EQ(ByRuns(t.table, list), expected);
}

// Runs every test once per layout: false gives FixedOnly, true gives WithBlob.
INSTANTIATE_TEST_SUITE_P(Layouts, TableReadRunTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithBlob" : "FixedOnly"; });

}  // namespace
}  // namespace engine
