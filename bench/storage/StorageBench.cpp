// Storage layer costs next to their anchors, measured in the same run: stream
// encryption against one direct cipher call, the ZLIB framing against a bare
// zlib call, and reading a record table or finding a table by name against
// reading the same bytes in one piece.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

#include "engine/Compress_Zlib.h"
#include "engine/DataProcess.h"
#include "engine/TinyDBFileIO.h"
#include "engine/TinyDefs.h"
#include "engine/TinySession.h"
#include "kit/Enc_Blowfish.h"
#include "platform/doubles/MemFileSystem.h"
#include "platform/posix/PosixServices.h"

namespace {

// The engine compares names and keys with the collation of the session list's services.
const platform::Services kServices = platform::PosixServices(platform::IdleTimers());
// The value is unused; the comma expression is there to run SetServices at start-up. Initialisers
// in one file run in order, so this line must stay below kServices, whose address it hands over.
const bool kServicesSet = (engine::Sessions().SetServices(&kServices), true);

constexpr int64_t kBlobSize = 1 << 20;

std::vector<uint8_t> Text(size_t n) {
  std::vector<uint8_t> v(n);
  // The phrase is 22 characters long, so i % 22 never reaches the terminating null; byte 22 starts
  // again with 'm'. Such repetitive text packs very well, which the two zlib figures share.
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>("moviro category flash "[i % 22]);
  return v;
}

void BM_CipherBufferAnchor(benchmark::State& state) {
  kit::TEnc_Blowfish cipher;
  cipher.InitKey("wkp");
  std::vector<uint8_t> data = Text(kBlobSize);
  for (auto _ : state) {
    // Enciphers in place, so from the second pass on the input is the output of the pass before.
    // The length stays the same, and so does the amount of work.
    cipher.EncodeBuffer(data.data(), data.data(), static_cast<int32_t>(data.size()));
    cipher.ResetChain();
    benchmark::DoNotOptimize(data.data());
  }
  state.SetBytesProcessed(state.iterations() * kBlobSize);
}
BENCHMARK(BM_CipherBufferAnchor);

void BM_EncryptStream(benchmark::State& state) {
  engine::TEncryptMgr mgr(nullptr);
  mgr.SelectAlgo("Blowfish");
  mgr.InitKey("wkp");
  const std::vector<uint8_t> data = Text(kBlobSize);
  engine::TMemoryStream src, dst;
  src.WriteBuffer(data.data(), kBlobSize);
  for (auto _ : state) {
    // Clearing is part of the timed work; it lets each pass write into an empty stream instead of
    // one holding the last result.
    dst.Clear();
    mgr.EncodeStream(src, dst, -1);
    benchmark::DoNotOptimize(dst.Memory());
  }
  state.SetBytesProcessed(state.iterations() * kBlobSize);
}
BENCHMARK(BM_EncryptStream);

void BM_ZlibAnchor(benchmark::State& state) {
  const std::vector<uint8_t> data = Text(kBlobSize);
  // compressBound gives the worst-case size, so compress2 cannot run out of room.
  std::vector<uint8_t> out(compressBound(kBlobSize));
  for (auto _ : state) {
    // len goes in as the room available and comes back as the packed size. It must be set again in
    // each pass, or the second would be offered only the size of the first result.
    uLongf len = out.size();
    compress2(out.data(), &len, data.data(), kBlobSize, Z_DEFAULT_COMPRESSION);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kBlobSize);
}
BENCHMARK(BM_ZlibAnchor);

void BM_ZlibFraming(benchmark::State& state) {
  engine::TCompAlgo_Zlib zlib(nullptr);
  const std::vector<uint8_t> data = Text(kBlobSize);
  engine::TMemoryStream src, dst;
  src.WriteBuffer(data.data(), kBlobSize);
  for (auto _ : state) {
    zlib.EncodeStream(src, dst, 0);
    benchmark::DoNotOptimize(dst.Memory());
  }
  state.SetBytesProcessed(state.iterations() * kBlobSize);
}
BENCHMARK(BM_ZlibFraming);

// A database with 256 tables and, in the last one, 100,000 records' entries.
struct Fixture {
  // Must stay above io, which is constructed on it: members are built in order of declaration and
  // destroyed in reverse.
  platform::MemFileSystem fs;
  engine::TTinyDBFileIO io{nullptr, fs};
  engine::format::TTableHeader last;
  int32_t records = 100000;
  Fixture() {
    io.CreateDatabase("/b", false, 1, "ZIP", false, "Blowfish", "", false);
    io.Open("/b", engine::mtDisk, false, false);
    for (int i = 0; i < 256; ++i)
      io.CreateTable("table" + std::to_string(i), {engine::NewFieldItem("a", engine::ftInteger)});
    io.ReadTableHeader(255, last);
    std::vector<uint8_t> block(engine::format::kRecordTabBlockSize, 0);
    int32_t previous = 0;
    // Lays out b = 0 to 97, as 97 * 1024 = 99,328 is still below 100,000 and 98 * 1024 is not. The
    // 98 blocks form a chain: the header points to the first, and the first four bytes of each
    // block to the next.
    for (int32_t b = 0; b * 1024 < records; ++b) {
      // The current end of the file is where the next block will go, so it must be read before the
      // block is written. Nothing else is written in between, which leaves the blocks adjacent.
      const int32_t at = static_cast<int32_t>(io.FileSize());
      if (b == 0)
        last.RecTabOffset = at;
      else
        io.WriteBuffer(previous, &at, 4);
      io.WriteBuffer(at, block.data(), static_cast<int64_t>(block.size()));
      previous = at;
    }
    last.RecordTotal = records;
    // Until here RecTabOffset and RecordTotal are changed only in memory; this puts them in the
    // file, so that it agrees with the copy the benchmarks pass on.
    io.WriteTableHeader(255, last);
  }
};

Fixture& Shared() {
  // Built by whichever benchmark asks first, before its timed loop, and then shared; the
  // benchmarks only read from it.
  static Fixture f;
  return f;
}

void BM_ReadBytesAnchor(benchmark::State& state) {
  Fixture& f = Shared();
  // 100,000 / 1024 is 97 in whole numbers, so this is 97 * 5124 + 5124 = 502,152 bytes, or 98
  // blocks. The added one stands for the partly filled last block, so records must not become a
  // multiple of 1024. A single read can span them because the fixture wrote them back to back.
  const int64_t bytes = int64_t{f.records} / 1024 * 5124 + 5124;
  std::vector<uint8_t> buf(static_cast<size_t>(bytes));
  for (auto _ : state) {
    f.io.ReadBuffer(f.last.RecTabOffset, buf.data(), bytes);
    benchmark::DoNotOptimize(buf.data());
  }
}
BENCHMARK(BM_ReadBytesAnchor);

void BM_ReadRecordTab(benchmark::State& state) {
  Fixture& f = Shared();
  engine::format::TRecordTabItems items;
  engine::TIntegerAry blocks;
  for (auto _ : state) {
    f.io.ReadRecordTab(f.last, items, blocks);
    benchmark::DoNotOptimize(items.data());
  }
}
BENCHMARK(BM_ReadRecordTab);

void BM_HeadersAnchor(benchmark::State& state) {
  Fixture& f = Shared();
  std::vector<uint8_t> buf(engine::format::kTableHeaderSize);
  for (auto _ : state) {
    for (int i = 0; i < 256; ++i)
      f.io.ReadBuffer(f.io.TableTab().TableHeaderOffset[i], buf.data(),
                      engine::format::kTableHeaderSize);
    benchmark::DoNotOptimize(buf.data());
  }
}
BENCHMARK(BM_HeadersAnchor);

void BM_GetTableIdxByNameLast(benchmark::State& state) {
  Fixture& f = Shared();
  // The table was created as "table255", so a match depends on names being compared without regard
  // to case. Being the last of 256, it is also the longest way for a search from the front.
  for (auto _ : state) benchmark::DoNotOptimize(f.io.GetTableIdxByName("TABLE255"));
}
BENCHMARK(BM_GetTableIdxByNameLast);

}  // namespace

BENCHMARK_MAIN();
