/*
 * Exercises CheckDatabaseFile on sound files, on files with one known fault and on randomly
 * altered ones. Build writes a small table and returns the file offsets of its parts; a test
 * closes the database, patches the raw bytes at those offsets, writes them back and opens the file
 * again for the check. Patching works only on a closed file, and the offsets hold only for the
 * field list and index that Build creates. Changing that table means recomputing the numbers in
 * the damage cases.
 */
#include "engine/TableCheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "engine/StorageTestSupport.h"
#include "engine/TableTestSupport.h"

namespace engine {
namespace {

using table_test::RecordImage;

using storage_test::ReadAll;
using storage_test::WriteAll;

// File offsets of the parts the damage cases patch, valid for the file Build has just written.
struct Layout {
  // Starts with a 4-byte link to the next block, then 5 bytes per record: the data offset and a
  // deleted flag. Record 0's flag is therefore at 4 + 4.
  int32_t recBlock;
  // Starts with a 4-byte link, then 8 bytes per record with the next record of the chain in the
  // second half. Record 1's link is at 4 + 8 * 1 + 4 = 16.
  int32_t idxBlock;
  int32_t headerAt;
  // Record 0's fixed part: k in bytes 0 to 3, s in 4 to 9 (five characters and a terminator), then
  // the blob field from 10, with its area size at 10 + 8 = 18.
  int32_t firstFixed;
  int32_t blobAt;
  int32_t secondFixed;
};

// A table of three records (keys 1, 2, 3) with a text, a blob and a unique
// index.
Layout Build(const std::string& path, table_test::FastLockLink& link,
             table_test::DbOptions options = {}) {
  table_test::CreateDb(path, options);
  auto io = table_test::OpenDb(path, &link);
  io->CreateTable("t", {NewFieldItem("k", ftInteger), NewFieldItem("s", ftString, 5),
                        NewFieldItem("b", ftBlob)});
  io->CreateIndex("t", "by_k", tiUnique, {"k"});
  TTinyTableIO table(*io);
  table.SetTableName("t");
  table.Open();
  RecordImage rec(table);
  for (int32_t k : {1, 2, 3}) {
    rec.Set<int32_t>(0, k).SetText(1, "ab").SetBlob(2, "blob");
    table.AppendRecordData(rec.Buffers(), false);
  }
  // The first record's blob area follows its fixed part directly, so adding the record size gives
  // the blob offset.
  const int32_t fixed = table.PhysicalList().At(0).DataOffset;
  return Layout{table.RecTabBlockOffsets()[0],
                table.IdxTabBlockOffsets()[0][0],
                io->TableTab().TableHeaderOffset[0],
                fixed,
                fixed + table.RecSize(),
                table.PhysicalList().At(1).DataOffset};
}

TEST(TableCheckTest, CleanFileHasNoIssues) {
  table_test::TempDir dir;
  table_test::FastLockLink link;
  const std::string path = dir.File("c.dat");
  Build(path, link);
  auto io = table_test::OpenDb(path, &link);
  // Starting from -1, a final 100 shows that progress was reported and ran to the end.
  int32_t last = -1;
  EXPECT_TRUE(CheckDatabaseFile(*io, [&](int32_t p) { last = p; }).empty());
  EXPECT_EQ(last, 100);
}

TEST(TableCheckTest, ReportsEachKindOfDamage) {
  struct Case {
    const char* name;
    // Gets the bytes of a fresh file and its offsets and changes them in place, without altering
    // the size.
    std::function<void(std::vector<uint8_t>&, const Layout&)> damage;
    const char* expected;
  };
  auto put32 = [](std::vector<uint8_t>& b, int64_t at, int32_t v) {
    format::EncodeInt32(b.data() + at, v);
  };
  // Records 0, 1, 2 hold keys 1, 2, 3, so the sound chain is 0, 1, 2. Linking 0 to 2 skips record
  // 1; linking 1 back to 0 makes a loop the check has to leave by itself. In the text case, "ab"
  // and its terminator fill slot bytes 0 to 2, so slot byte 4 must be zero.
  const Case cases[] = {
      {"chain skips a record",
       [&](auto& b, const Layout& l) { put32(b, l.idxBlock + 4 + 8 * 0 + 4, 2); },
       "chain skips 1 record(s), first 1"},
      {"chain repeats a record",
       [&](auto& b, const Layout& l) { put32(b, l.idxBlock + 4 + 8 * 1 + 4, 0); },
       "chain repeats record 0"},
      {"chain leaves key order",
       [&](auto& b, const Layout& l) {
         // The chain becomes 1, 0, 2 with keys 2, 1, 3. Each record still appears once and record
         // 2 stays last, so only the order is wrong.
         put32(b, l.headerAt + 4181 + 70, 1);      // head: record 1 (key 2)
         put32(b, l.idxBlock + 4 + 8 * 1 + 4, 0);  // 1 -> 0 (key 1)
         put32(b, l.idxBlock + 4 + 8 * 0 + 4, 2);  // 0 -> 2
       },
       "chain leaves key order"},
      {"link outside the table",
       [&](auto& b, const Layout& l) { put32(b, l.idxBlock + 4 + 8 * 2 + 4, 7); },
       "links to 7, outside the table"},
      {"last block links on", [&](auto& b, const Layout& l) { put32(b, l.recBlock, 99); },
       "last block links on"},
      {"text padding", [&](auto& b, const Layout& l) { b[l.firstFixed + 4 + 4] = 'x'; },
       "bytes after the text's terminator are not zero"},
      {"blob filler", [&](auto& b, const Layout& l) { b[l.blobAt + 10] = 1; },
       "blob filler bytes are not zero"},
      {"blob area too small",
       [&](auto& b, const Layout& l) { put32(b, l.firstFixed + 4 + 6 + 8, 4); },
       "does not fit area 4"},
      {"deleted flag", [&](auto& b, const Layout& l) { b[l.recBlock + 4 + 4] = 7; },
       "deleted flag is 7"},
      {"negative table count", [&](auto& b, const Layout&) { put32(b, 2789, -1); },
       "table count -1 is outside 0..256"},
      {"unique key twice", [&](auto& b, const Layout& l) { put32(b, l.secondFixed, 1); },
       "is unique but records 0 and 1 hold the same key"},
      {"compressed blob damaged", [&](auto& b, const Layout& l) { put32(b, l.blobAt, 1000); },
       "blob cannot be decoded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table_test::TempDir dir;
    table_test::FastLockLink link;
    const std::string path = dir.File("d.dat");
    // Compression is on for every case because the last one needs a blob that must be decoded.
    const Layout layout = Build(path, link, {.compress = true});
    auto bytes = ReadAll(path);
    c.damage(bytes, layout);
    WriteAll(path, bytes);
    auto io = table_test::OpenDb(path, &link);
    const auto issues = CheckDatabaseFile(*io);
    bool found = false;
    // One fault can lead to further findings, so the expected text may be in any issue, not just
    // the first.
    for (const auto& issue : issues) found |= issue.Text.find(c.expected) != std::string::npos;
    EXPECT_TRUE(found) << (issues.empty() ? "no issues" : issues[0].Text);
  }
}

// Records without blobs lie one after another and are checked in runs: damage
// in the middle of a run (of an encrypted file) is found at its own record.
TEST(TableCheckTest, FindsDamageInsideARunOfAdjacentRecords) {
  table_test::TempDir dir;
  table_test::FastLockLink link;
  const std::string path = dir.File("r.dat");
  int32_t fifth = 0;
  {
    table_test::CreateDb(path, {.encrypt = true});
    auto io = table_test::OpenDb(path, &link);
    io->CreateTable("t", {NewFieldItem("k", ftInteger), NewFieldItem("s", ftString, 5)});
    TTinyTableIO table(*io);
    table.SetTableName("t");
    table.Open();
    RecordImage rec(table);
    for (int32_t k = 0; k < 100; ++k) {
      rec.Set<int32_t>(0, k).SetText(1, "ab");
      table.AppendRecordData(rec.Buffers(), false);
    }
    fifth = table.PhysicalList().At(5).DataOffset;
    // Guards the premise of the test: if records were not adjacent, the check would not meet them
    // in one run.
    ASSERT_EQ(table.PhysicalList().At(6).DataOffset, fifth + table.RecSize());
  }
  {
    // A pass before the damage shows that the single issue found later comes from the changed
    // byte.
    auto io = table_test::OpenDb(path, &link);
    EXPECT_TRUE(CheckDatabaseFile(*io).empty());
  }
  auto bytes = ReadAll(path);
  // The file is encrypted, so the stored value is not known here; flipping a bit changes it
  // whatever it is. Offset 4 + 5 = 9 lies after the terminator of "ab", where only zeros belong.
  bytes[static_cast<size_t>(fifth) + 4 + 5] ^= 1;  // the text slot's last byte
  WriteAll(path, bytes);
  auto io = table_test::OpenDb(path, &link);
  const auto issues = CheckDatabaseFile(*io);
  // Exactly one issue: the neighbours in the same run must not be reported.
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_NE(issues[0].Text.find("record 5 field \"s\""), std::string::npos) << issues[0].Text;
}

// Damage anywhere: the check reports and goes on, it never stops with a read
// error of its own.
TEST(TableCheckTest, MutatedFilesAreCheckedToTheEnd) {
  table_test::TempDir dir;
  table_test::FastLockLink link;
  const std::string seed = dir.File("seed.dat");
  const std::string path = dir.File("m.dat");
  Build(seed, link, {.encrypt = true, .compress = true});
  const std::vector<uint8_t> clean = ReadAll(seed);
  for (uint32_t s = 1; s <= 300; ++s) {
    SCOPED_TRACE("seed " + std::to_string(s));
    // The loop number seeds the generator, so a failure can be repeated from the traced seed
    // alone.
    std::mt19937 rng(s);
    // Each round starts from the clean bytes, so changes do not add up over the rounds.
    std::vector<uint8_t> bytes = clean;
    // A few bytes changed after the head, where the tables live; sometimes cut.
    for (int k = 0; k < 1 + static_cast<int>(rng() % 4); ++k)
      bytes[2789 + rng() % (bytes.size() - 2789)] = static_cast<uint8_t>(rng());
    // About one file in eight is cut, to at least 3821 bytes. That is 2789 + 8 + 256 * 4, so the
    // table directory always stays whole while headers and records may be missing.
    if (rng() % 8 == 0) bytes.resize(3821 + rng() % (bytes.size() - 3821));
    WriteAll(path, bytes);
    // Opening must also succeed on every altered file; an exception here would fail the test
    // before the check runs.
    auto io = table_test::OpenDb(path, &link);
    EXPECT_NO_THROW(CheckDatabaseFile(*io));
  }
}

}  // namespace
}  // namespace engine
