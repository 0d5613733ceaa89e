// Streams: memory and file streams through the TStream contract, and the
// flushed state of the database file stream.
#include "engine/EngineServicesEnvironment.h"
#include "framework/Stream.h"

#include <gtest/gtest.h>

#include "engine/TinyDBFileIO.h"
#include "framework/FileStream.h"
#include "framework/MemoryStream.h"
#include "platform/FileSystem.h"
#include "platform/doubles/MemFileSystem.h"

namespace engine {
namespace {

// Needs an empty stream positioned at 0, as the first checks count from there. Each later step
// builds on the position and size the one before left behind.
void ExerciseStream(TStream& s) {
  s.WriteBuffer("hello world", 11);
  EXPECT_EQ(s.Position(), 11);
  EXPECT_EQ(s.Size(), 11);
  // Five back from the end of 11 is position 6, the start of "world". Read may return fewer bytes
  // than asked, whereas ReadBuffer below throws for 6 bytes when only 5 remain.
  s.Seek(-5, TSeekOrigin::soEnd);
  char buf[8] = {};
  EXPECT_EQ(s.Read(buf, 8), 5);  // short only at the end
  EXPECT_EQ(std::string(buf, 5), "world");
  EXPECT_EQ(s.Read(buf, 1), 0);
  s.SetPosition(6);
  EXPECT_THROW(s.ReadBuffer(buf, 6), EStreamError);
  EXPECT_THROW(s.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
  s.SetSize(5);
  EXPECT_EQ(s.Size(), 5);
  s.SetPosition(7);  // writing past the end fills the gap with zeros
  s.WriteBuffer("!", 1);
  s.SetPosition(0);
  char all[8] = {};
  s.ReadBuffer(all, 8);
  // The explicit length 8 is needed because the expected text contains zero bytes, which would
  // otherwise end the literal after "hello".
  EXPECT_EQ(std::string(all, 8), std::string("hello\0\0!", 8));
}

TEST(Streams, MemoryStreamContract) {
  TMemoryStream m;
  ExerciseStream(m);
}

TEST(Streams, FileStreamContract) {
  platform::MemFileSystem fs;
  TFileStream f(fs, "/db", fmCreate);
  ExerciseStream(f);
  // Opening for reading must not create the file.
  EXPECT_THROW(TFileStream(fs, "/missing", fmOpenRead), EFOpenError);
}

TEST(Streams, CopyFromWholeSourceOrCount) {
  TMemoryStream src;
  std::string text(70000, 'x');
  text[69999] = 'y';
  src.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  TMemoryStream dst;
  // The source stands at its end after the write, so a full copy works only because a count of 0
  // rewinds it first.
  EXPECT_EQ(dst.CopyFrom(src, 0), 70000);  // 0 = all of source from its start
  EXPECT_EQ(dst.Bytes(), src.Bytes());
  src.SetPosition(69998);
  TMemoryStream part;
  EXPECT_EQ(part.CopyFrom(src, 2), 2);
  EXPECT_EQ(std::string(part.Bytes().begin(), part.Bytes().end()), "xy");
  src.SetPosition(69999);
  // With a count the copy starts at the current position, and one remaining byte for a count of 2
  // is an error, not a short copy.
  EXPECT_THROW(part.CopyFrom(src, 2), EStreamError);
}

TEST(Streams, DatabaseFileStreamTracksWritesSinceFlush) {
  platform::MemFileSystem fs;
  TTinyDBFileStream s(fs, "/db", fmCreate);
  EXPECT_TRUE(s.Flushed());
  s.WriteBuffer("a", 1);
  EXPECT_FALSE(s.Flushed());
  s.Flush();
  EXPECT_TRUE(s.Flushed());
  char c;
  s.SetPosition(0);
  s.ReadBuffer(&c, 1);
  // Seeking and reading leave the state alone; only the write cleared it.
  EXPECT_TRUE(s.Flushed());
}

}  // namespace
}  // namespace engine
