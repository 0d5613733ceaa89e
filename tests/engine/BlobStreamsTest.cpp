/*
 * Checks when a record's blob is fetched and how edits travel between streams. TOptimBlobStream
 * loads through a fetcher on first use, and TTinyBlobStream works on a copy of the stream its host
 * supplies, writing back according to its mode. The fakes count fetches and change notices, which
 * tells a cached read from a new one and a private edit from a shared one.
 */
#include "engine/BlobStreams.h"
#include "engine/EngineServicesEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

class CountingFetcher : public TBlobFetcher {
 public:
  void FetchBlob(TMemoryStream& dest, int32_t blobPos, bool, bool) override {
    ++fetches;
    dest.Clear();
    // The text carries the position, so position 100 gives the ten characters "stored@100" that
    // the size check expects.
    std::string content = "stored@" + std::to_string(blobPos);
    dest.Write(content.data(), static_cast<int64_t>(content.size()));
  }
  int fetches = 0;
};

std::string Content(TMemoryStream& s) {
  // Reading starts at the beginning wherever the caller left the position.
  s.SetPosition(0);
  std::string out(static_cast<size_t>(s.Size()), '\0');
  s.Read(out.data(), s.Size());
  return out;
}

TEST(OptimBlobStreamTest, FetchesOnceOnFirstQuery) {
  CountingFetcher fetcher;
  TOptimBlobStream stream(&fetcher);
  EXPECT_EQ(stream.Size(), 0);  // no stored blob: nothing to fetch
  stream.SetBlobPos(100, false, false);
  EXPECT_EQ(fetcher.fetches, 0);
  EXPECT_EQ(stream.Size(), 10);  // a size query fetches
  EXPECT_EQ(Content(stream), "stored@100");
  EXPECT_EQ(fetcher.fetches, 1);
  stream.SetBlobPos(200, false, false);  // a new place replaces loaded content
  EXPECT_EQ(Content(stream), "stored@200");
  EXPECT_EQ(fetcher.fetches, 2);
}

TEST(OptimBlobStreamTest, WritesBeforeTheFetchAreKept) {
  CountingFetcher fetcher;
  TOptimBlobStream stream(&fetcher);
  stream.SetBlobPos(100, true, true);
  // A write counts as loading, so the later read must not fetch and overwrite "new".
  stream.Write("new", 3);
  EXPECT_TRUE(stream.Loaded());
  EXPECT_EQ(Content(stream), "new");
  EXPECT_EQ(fetcher.fetches, 0);
}

TEST(OptimBlobStreamTest, FailedFetchIsNotRetried) {
  struct Failing : TBlobFetcher {
    void FetchBlob(TMemoryStream&, int32_t, bool, bool) override {
      ++calls;
      throw std::runtime_error("read error");
    }
    int calls = 0;
  } fetcher;
  TOptimBlobStream stream(&fetcher);
  stream.SetBlobPos(64, false, false);
  EXPECT_THROW(stream.Size(), std::runtime_error);
  // The first failure uses up the fetch: this call returns without reaching the fetcher, and calls
  // stays at 1.
  EXPECT_NO_THROW(stream.Size());
  EXPECT_EQ(fetcher.calls, 1);
}

// Offers the same stream for whichever field number is asked.
class Host : public TBlobStreamHost {
 public:
  explicit Host(TOptimBlobStream* s) : stream(s) {}
  TOptimBlobStream* CurrentBlobStream(int32_t) override { return stream; }
  void BlobFieldChanged(int32_t) override { ++changes; }
  TOptimBlobStream* stream;
  int changes = 0;
};

TEST(TinyBlobStreamTest, ModesAndWriteBack) {
  CountingFetcher fetcher;
  TOptimBlobStream record(&fetcher);
  record.SetBlobPos(7, false, false);
  Host host(&record);

  TTinyBlobStream reader(&host, 1, bmRead);
  EXPECT_EQ(Content(reader), "stored@7");
  reader.Write("zz", 2);  // changes only the private copy
  EXPECT_EQ(Content(record), "stored@7");
  EXPECT_FALSE(reader.Modified());

  TTinyBlobStream both(&host, 1, bmReadWrite);
  both.Seek(0, TSeekOrigin::soEnd);
  both.Write("!", 1);
  EXPECT_EQ(Content(record), "stored@7!");
  // "stored@7" is 8 bytes, so the mark lands at offset 8 and the position becomes 9.
  EXPECT_EQ(both.Position(), 9);
  EXPECT_EQ(host.changes, 1);

  TTinyBlobStream writer(&host, 1, bmWrite);  // empties the record's blob at once
  EXPECT_TRUE(writer.Modified());
  EXPECT_EQ(record.Size(), 0);
  // Opening for writing is itself a change, so the count goes from 1 to 2 before any byte is
  // written.
  EXPECT_EQ(host.changes, 2);
  writer.Write("abc", 3);
  EXPECT_EQ(Content(record), "abc");
}

TEST(TinyBlobStreamTest, WithoutRecordBufferWorksOnPrivateCopy) {
  // With no record stream to copy from or write to, the blob stream starts empty and still accepts
  // data.
  Host host(nullptr);
  TTinyBlobStream stream(&host, 1, bmReadWrite);
  stream.Write("x", 1);
  EXPECT_EQ(stream.Size(), 1);
  EXPECT_THROW(TTinyBlobStream(nullptr, 1, bmRead), std::exception);
}

}  // namespace
}  // namespace engine
