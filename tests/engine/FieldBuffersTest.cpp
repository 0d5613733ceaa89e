/*
 * Checks how an item added to TFieldBuffers turns raw field bytes into text and how it reaches a
 * blob stream. Each value goes in by address with its field type and size, and the item refers to
 * that memory without owning it, so the memory has to live as long as the item is used.
 */
#include "engine/EngineServicesEnvironment.h"
#include "engine/FieldBuffers.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/BlobStreams.h"

namespace engine {
namespace {

template <typename T>
std::string TextOf(int32_t type, T value) {
  TFieldBuffers buffers;
  return buffers.Add(&value, type, sizeof value).AsText();
}

TEST(FieldBuffersTest, AsTextByType) {
  EXPECT_EQ(TextOf<int16_t>(ftBoolean, 1), "True");
  EXPECT_EQ(TextOf<int16_t>(ftBoolean, 0), "False");
  EXPECT_EQ(TextOf<int64_t>(ftLargeint, -5), "-5");
  EXPECT_EQ(TextOf<int16_t>(ftSmallint, -300), "-300");
  EXPECT_EQ(TextOf<uint16_t>(ftWord, 65535), "65535");
  EXPECT_EQ(TextOf<int32_t>(ftAutoInc, 42), "42");
  EXPECT_EQ(TextOf<double>(ftFloat, 0.1), "0.1");
  // Dates count days, with 1 as 0001-01-01. Times count milliseconds: 3723000 is 3600000 + 120000
  // + 3000, so 01:02:03.
  EXPECT_EQ(TextOf<int32_t>(ftDate, 693594), "1899-12-30");
  EXPECT_EQ(TextOf<int32_t>(ftDate, 1), "0001-01-01");
  EXPECT_EQ(TextOf<int32_t>(ftTime, 3723000), "01:02:03");
  EXPECT_EQ(TextOf<double>(ftDateTime, 693594.0 * 86400000 + 1000), "1899-12-30 00:00:01");
  EXPECT_EQ(TextOf<int32_t>(99, 7), "");

  char slot[8] = {'a', 'b', 'c', 0, 0, 0, 0, 0};
  TFieldBuffers buffers;
  EXPECT_EQ(buffers.Add(slot, ftString, 8).AsText(), "abc");
  char full[3] = {'x', 'y', 'z'};  // no terminator inside the slot
  EXPECT_EQ(buffers.Add(full, ftString, 3).AsText(), "xyz");
}

TEST(FieldBuffersTest, BlobItemsTakeTheStreamFromTheRecordBuffer) {
  TOptimBlobStream stream(nullptr);
  // Eight bytes go in, but AsText stops at the zero after "hi".
  stream.Write("hi\0there", 8);
  // Add gets the address of the variable that holds the stream pointer, yet item.Buffer ends up as
  // the stream itself.
  TOptimBlobStream* place = &stream;
  TFieldBuffers buffers;
  TFieldBufferItem& item = buffers.Add(&place, ftMemo, 0);
  EXPECT_TRUE(item.IsBlob());
  EXPECT_EQ(item.Buffer, &stream);
  EXPECT_EQ(item.DataPtr(), stream.Memory());
  EXPECT_EQ(item.AsText(), "hi");
  EXPECT_TRUE(item.Active);
  buffers.Clear();
  EXPECT_EQ(stream.Size(), 8);  // items never own what they point at
}

}  // namespace
}  // namespace engine
