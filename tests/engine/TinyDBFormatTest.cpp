// Structure coding of the database file, checked against bytes laid out by
// hand here.
#include "engine/TinyDBFormat.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine::format {
namespace {

// These tests check the encoders and decoders of the file's structures against byte arrays filled
// at literal offsets. Put32 stores a value lowest byte first without using the engine's own
// coding, so an error there cannot cancel itself out. It needs four bytes from at onwards.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = (v >> 8) & 0xFF;
  b[at + 2] = (v >> 16) & 0xFF;
  b[at + 3] = (v >> 24) & 0xFF;
}

TEST(TinyDBFormat, TableHeaderMatchesHandLaidBytes) {
  std::vector<uint8_t> want(4821, 0);
  // Field entries start at 49 and take 43 bytes each: name at 0, type at 33, size at 34. The 96
  // entries end at 4177, where the index count follows.
  std::memcpy(&want[0], "category", 8);
  Put32(want, 33, 0x1234);  // record-table offset
  Put32(want, 37, 3);       // record total
  Put32(want, 41, 7);       // auto-increment counter
  Put32(want, 45, 2);       // field count
  std::memcpy(&want[49], "id", 2);
  want[49 + 33] = 14;  // ftAutoInc
  std::memcpy(&want[49 + 43], "name", 4);
  want[49 + 43 + 33] = 1;  // ftString
  Put32(want, 49 + 43 + 34, 64);
  want[49 + 43 + 38] = 1;  // stored as given
  Put32(want, 4177, 1);    // index count
  std::memcpy(&want[4181], "id", 2);
  want[4181 + 33] = 1 | 2;  // primary, unique
  Put32(want, 4181 + 34, 0);
  // Unused field slots of an index hold -1. FieldIdxes leaves them out, which is why it returns
  // just {0} below.
  for (int k = 1; k < 8; ++k) Put32(want, 4181 + 34 + 4 * k, 0xFFFFFFFFu);
  Put32(want, 4181 + 66, 9000);
  Put32(want, 4181 + 70, 2);

  TTableHeader h;
  h.TableName = "category";
  h.RecTabOffset = 0x1234;
  h.RecordTotal = 3;
  h.AutoIncCounter = 7;
  h.FieldCount = 2;
  h.FieldTab[0] = {"id", ftAutoInc, 0, 0};
  h.FieldTab[1] = {"name", ftString, 64, 1};
  h.IndexCount = 1;
  h.IndexHeader[0].IndexName = "id";
  h.IndexHeader[0].IndexOptions = 3;
  h.IndexHeader[0].FieldIdx[0] = 0;
  h.IndexHeader[0].IndexOffset = 9000;
  h.IndexHeader[0].StartIndex = 2;

  // Filled with 0xEE so that a byte EncodeTo fails to write, even an unused one, shows as a
  // difference.
  std::vector<uint8_t> got(4821, 0xEE);
  h.EncodeTo(got.data());
  EXPECT_EQ(got, want);

  const TTableHeader back = TTableHeader::DecodeFrom(want.data());
  EXPECT_EQ(back.TableName, "category");
  EXPECT_EQ(back.RecordTotal, 3);
  EXPECT_EQ(back.FieldTab[1].FieldName, "name");
  EXPECT_EQ(back.FieldTab[1].FieldSize, 64);
  EXPECT_EQ(back.IndexHeader[0].FieldIdxes(), TIntegerAry{0});
}

// A count that is too large becomes 96, the number of field entries in the header. 0xFFFFFFFF
// reads as -1 and becomes 0, so loops over the tables stay within their arrays.
TEST(TinyDBFormat, DamagedCountsAreClampedToTheHeader) {
  std::vector<uint8_t> raw(4821, 0);
  Put32(raw, 45, 0x7FFFFFFF);
  Put32(raw, 4177, 0xFFFFFFFFu);
  const TTableHeader h = TTableHeader::DecodeFrom(raw.data());
  EXPECT_EQ(h.FieldCount, 96);
  EXPECT_EQ(h.IndexCount, 0);
}

TEST(TinyDBFormat, NamesAreCutTo32AndReadUpToTheFirstZero) {
  uint8_t field[33];
  const std::string longName(40, 'n');
  EncodeName(field, longName);
  EXPECT_EQ(DecodeName(field), std::string(32, 'n'));
  EXPECT_EQ(field[32], 0);
  std::memset(field, 'z', sizeof field);  // no terminator: at most 33 characters
  EXPECT_EQ(DecodeName(field), std::string(33, 'z'));
}

TEST(TinyDBFormat, SmallStructuresAndSlotSizes) {
  uint8_t b[20];
  TBlobHeader{100, -1, 64}.EncodeTo(b);
  const uint8_t blobWant[20] = {100, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 64, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(b, blobWant, 20));
  EncodeRecordTabItem(b, {0x01020304, true});
  const uint8_t recWant[5] = {4, 3, 2, 1, 1};
  EXPECT_EQ(0, std::memcmp(b, recWant, 5));
  b[4] = 7;  // any non-zero flag reads as set
  EXPECT_TRUE(DecodeRecordTabItem(b).DeleteFlag);

  EXPECT_EQ(BlobAreaSize(0), 64);
  EXPECT_EQ(BlobAreaSize(63), 64);
  // An exact multiple moves up to the next step: 63 gives 64, but 64 gives 128.
  EXPECT_EQ(BlobAreaSize(64), 128);
  // The first argument is the block that holds the entry. With 1024 entries per block, entry 1025
  // is number 1 in its block, and 2047 is the last, number 1023.
  EXPECT_EQ(RecordTabEntryPos(5000, 1025), 5000 + 4 + 5);
  EXPECT_EQ(IndexTabEntryPos(8000, 2047), 8000 + 4 + 8 * 1023);
  const struct {
    int32_t type, size, slot;
  } slots[] = {{ftString, 64, 65}, {ftSmallint, 0, 2}, {ftInteger, 0, 4},   {ftBoolean, 0, 2},
               {ftFloat, 0, 8},    {ftDate, 0, 4},     {ftDateTime, 0, 8},  {ftAutoInc, 0, 4},
               {ftBlob, 0, 20},    {ftOraClob, 0, 20}, {ftFixedChar, 3, 4}, {ftLargeint, 0, 8}};
  for (const auto& s : slots) EXPECT_EQ(FieldSlotSize(s.type, s.size), s.slot) << s.type;
}

}  // namespace
}  // namespace engine::format
