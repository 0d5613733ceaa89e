// Walks a database file's structures and lists every departure from the layout.
#include "engine/TableCheck.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/EntryChain.h"
#include "engine/TinyDBFileIO.h"
#include "engine/TinyTableIO.h"

namespace engine {

namespace {

// Collects departures from the file layout as issues, each with a file offset and a text, and goes
// on after most of them instead of stopping at the first. Run reads the table directory and passes
// each table by name to CheckTable. That follows the record table, examines the fixed parts of
// live records in runs, and hands the decoded record entries to CheckIndex. ReadChain serves both
// the record table and the indexes and returns whatever blocks it could reach. prefix_ puts the
// current table's name in front of each text.
class Checker {
 public:
  // The size is taken once and all bounds are tested against it, so the file must not change
  // length during the check.
  Checker(TTinyDBFileIO& io, const std::function<void(int32_t)>& progress)
      : io_(io), progress_(progress), size_(io.FileSize()) {}

  std::vector<TCheckIssue> Run() {
    // The count as stored: the directory copy is clamped to what it can hold.
    uint8_t rawCount[4];
    io_.ReadBuffer(format::kTableTabOffset, rawCount, 4);
    const int32_t storedCount = format::DecodeInt32(rawCount);
    if (storedCount < 0 || storedCount > format::kMaxTables)
      Issue(format::kTableTabOffset,
            "table count " + std::to_string(storedCount) + " is outside 0..256");
    io_.ReadTableTab();
    const format::TTableTab& tab = io_.TableTab();
    std::vector<std::string> names;
    for (int32_t t = 0; t < tab.TableCount; ++t) {
      const int32_t at = tab.TableHeaderOffset[static_cast<size_t>(t)];
      if (!Inside(at, format::kTableHeaderSize)) {
        // The directory's table offsets begin 8 bytes in and take 4 bytes each, so the one for
        // table 3 is at byte 20 of the directory.
        Issue(format::kTableTabOffset + 8 + 4 * t, "table " + std::to_string(t) +
                                                       ": header offset " + std::to_string(at) +
                                                       " lies outside the file");
        continue;
      }
      format::TTableHeader header;
      io_.ReadTableHeader(t, header);
      // A negative total counts as 0, so that it cannot shrink the sum the progress is measured
      // against.
      totalRecords_ += std::max(header.RecordTotal, 0);
      // Only tables whose header could be read get here; the others have been reported and are not
      // opened below.
      names.push_back(header.TableName);
    }
    // Whatever stops the check of one table (a read past the end of a damaged
    // file) is reported, and the next table is checked.
    for (const std::string& name : names) {
      try {
        CheckTable(name);
      } catch (const std::exception& e) {
        // The exception carries no file position, so offset 0 is given. CheckTable has already set
        // prefix_, which tells the table.
        Issue(0, std::string("check stopped: ") + e.what());
      }
    }
    // Step stops at 99, so 100 is reported only when all tables are done.
    if (progress_) progress_(100);
    return issues_;
  }

 private:
  // An area that ends exactly at the end of the file is inside, and one that starts within the
  // file's head is not. The 64-bit arguments keep the sum of two large 32-bit values from
  // overflowing.
  bool Inside(int64_t offset, int64_t length) const {
    return offset >= format::kHeadSize && length >= 0 && offset + length <= size_;
  }

  void Issue(int64_t offset, std::string text) {
    issues_.push_back(TCheckIssue{offset, prefix_ + std::move(text)});
  }

  // Reports once per 4096 records. With 10000 records in all, the calls come at 4096 and 8192 and
  // pass 40 and 81.
  void Step() {
    ++walked_;
    if (progress_ && totalRecords_ > 0 && walked_ % 4096 == 0)
      progress_(static_cast<int32_t>(std::min<int64_t>(99, walked_ * 100 / totalRecords_)));
  }

  // Walks a chain of blocks of entrySize-byte entries; returns the entries'
  // bytes (4 + entries) per block and reports links that go wrong.
  std::vector<std::vector<uint8_t>> ReadChain(int64_t first, int32_t total, int32_t entrySize,
                                              const std::string& what) {
    std::vector<std::vector<uint8_t>> blocks;
    // Rounds up: a total of exactly kEntriesPerBlock needs one block, and one entry more needs
    // two.
    const int32_t needed = (total + format::kEntriesPerBlock - 1) / format::kEntriesPerBlock;
    try {
      WalkEntryChain(
          [this](int64_t at, void* buffer, int32_t size) { io_.ReadBuffer(at, buffer, size); },
          size_, first, total, entrySize, what,
          [&](const TChainBlock& b) {
            // The walk is bounded by the total, so a link after the last needed block would
            // otherwise go unnoticed.
            if (b.Index == needed - 1 && b.Link != 0)
              Issue(b.Offset, what + " last block links on to " + std::to_string(b.Link));
            // The unused entries of the last block are read apart: the walk
            // reads only the entries in use.
            if (b.Index == needed - 1 && b.Count < format::kEntriesPerBlock) {
              const int32_t rest = (format::kEntriesPerBlock - b.Count) * entrySize;
              // The entries follow the block's 4-byte link, and the unused ones start after the
              // Count entries in use.
              const int64_t at = b.Offset + 4 + int64_t{b.Count} * entrySize;
              if (!Inside(at, rest)) {
                Issue(b.Offset, what + " last block is cut short by the end of the file");
              } else {
                std::vector<uint8_t> unused(static_cast<size_t>(rest));
                io_.ReadBuffer(at, unused.data(), rest);
                for (int32_t e = 0; e * entrySize < rest; ++e)
                  if (std::any_of(unused.begin() + e * entrySize,
                                  unused.begin() + (e + 1) * entrySize,
                                  [](uint8_t v) { return v; })) {
                    // The first non-zero entry is enough; the rest of the block is not listed.
                    Issue(at + e * entrySize, what + " unused entry " +
                                                  std::to_string(b.Count + e) +
                                                  " of the last block is not zero");
                    break;
                  }
              }
            }
            // The link is kept in front of the entries, since callers need it to work out the file
            // offset of the next block.
            std::vector<uint8_t> block(static_cast<size_t>(4 + b.Count * entrySize));
            format::EncodeInt32(block.data(), b.Link);
            std::copy(b.Entries, b.Entries + b.Count * entrySize, block.begin() + 4);
            blocks.push_back(std::move(block));
          });
    } catch (const EChainDamage& e) {
      // The blocks read before the damage stay in the result, so callers can still check that part
      // of the chain.
      Issue(e.Offset(), e.what());
    }
    return blocks;
  }

  void CheckTable(const std::string& name) {
    prefix_ = "table \"" + name + "\": ";
    TTinyTableIO table(io_);
    table.SetTableName(name);
    // Mending is switched off so that the check meets the table as it is stored.
    table.SetMendOnOpen(false);
    try {
      table.Open();
    } catch (const std::exception& e) {
      Issue(0, std::string("cannot be loaded: ") + e.what());
      return;
    }
    const format::TTableHeader& header = table.TableHeader();
    const int32_t headerAt =
        io_.TableTab().TableHeaderOffset[static_cast<size_t>(table.TableIdx())];
    const int32_t total = header.RecordTotal;
    // The total sizes the arrays and loops below, so a negative one ends the check of this table.
    if (total < 0) {
      Issue(headerAt + format::kThRecordTotal, "record total " + std::to_string(total) + " < 0");
      return;
    }
    // Without records there is no chain to follow, and the indexes are not examined either.
    if (total == 0) {
      if (header.RecTabOffset != 0)
        Issue(headerAt + format::kThRecTabOffset,
              "record-table offset is set although the table has no record");
      return;
    }

    // Record table.
    const auto recBlocks =
        ReadChain(header.RecTabOffset, total, format::kRecordTabEntrySize, "record-table");
    // Sized by the entries the chain holds, not by the stored total.
    const int32_t counted = static_cast<int32_t>(std::min<int64_t>(
        total, static_cast<int64_t>(recBlocks.size()) * format::kEntriesPerBlock));
    // Entries start out as deleted and unknown until the chain supplies them. If the total calls
    // for three blocks but the chain breaks after two, only two blocks' worth of entries exist
    // here.
    std::vector<format::TRecordTabItem> items(static_cast<size_t>(counted), {0, true});
    std::vector<bool> known(static_cast<size_t>(counted), false);
    // Follows the file offset of block k, first from the header and then from each block's link,
    // so that issues can give exact places.
    int64_t blockPos = header.RecTabOffset;
    for (size_t k = 0; k < recBlocks.size(); ++k) {
      for (int32_t e = 0; e < format::kEntriesPerBlock; ++e) {
        const int32_t n = static_cast<int32_t>(k) * format::kEntriesPerBlock + e;
        if (n >= total) break;
        const uint8_t* raw = recBlocks[k].data() + 4 + e * format::kRecordTabEntrySize;
        items[n] = format::DecodeRecordTabItem(raw);
        known[n] = true;
        // The flag byte follows the entry's 4-byte data offset. It is tested raw because only 0
        // and 1 are valid.
        if (raw[4] > 1)
          Issue(blockPos + 4 + e * format::kRecordTabEntrySize,
                "record " + std::to_string(n) + ": deleted flag is " + std::to_string(raw[4]));
        // A deleted record's offset is not tested, as its fixed part is never read here.
        if (!items[n].DeleteFlag && !Inside(items[n].DataOffset, table.RecSize()))
          Issue(blockPos + 4 + e * format::kRecordTabEntrySize,
                "record " + std::to_string(n) + ": fixed part at " +
                    std::to_string(items[n].DataOffset) + " lies outside the file");
      }
      blockPos = format::DecodeInt32(recBlocks[k].data());
    }

    // Fixed parts: blob areas and text padding of every live record. Records
    // that lie one after another are read together, and the text slots of a
    // run are deciphered in one batch.
    const int32_t recSize = table.RecSize();
    // A run holds about 32768 bytes, but at least 1 and at most 64 records. Records of 100 bytes
    // give 64, of 1000 bytes 32, and of 40000 bytes 1. The inner max prevents a division by zero.
    const size_t runMax = static_cast<size_t>(std::clamp(32768 / std::max(recSize, 1), 1, 64));
    std::vector<int32_t> run;
    std::vector<uint8_t> fixed, plain;
    std::vector<TSlotCoding> slots;
    // The records in run lie back to back in the file, so one read from the first one's offset
    // covers them all, and record k of the run starts at k * recSize in the buffer.
    auto checkRun = [&] {
      if (run.empty()) return;
      const size_t bytes = run.size() * static_cast<size_t>(recSize);
      fixed.resize(bytes);
      // Only text slots are filled in here; blob headers are later taken from fixed, as they were
      // read.
      plain.assign(bytes, 0);
      io_.ReadBuffer(items[run.front()].DataOffset, fixed.data(), static_cast<int64_t>(bytes));
      slots.clear();
      for (size_t k = 0; k < run.size(); ++k)
        for (int32_t f = 0; f < table.FieldDefs().Count(); ++f) {
          const TTinyFieldDef& def = table.FieldDefs().Items(f);
          if (!IsStringType(def.FieldType)) continue;
          const size_t at = k * static_cast<size_t>(recSize) + table.FieldOffsets()[f];
          // The slots point into fixed and plain, so neither may be resized until DecodeFields has
          // run.
          slots.push_back({fixed.data() + at, plain.data() + at,
                           format::FieldSlotSize(def.FieldType, def.FieldSize),
                           table.FieldIsEncrypted(f)});
        }
      io_.DecodeFields(slots.data(), static_cast<int32_t>(slots.size()));
      for (size_t k = 0; k < run.size(); ++k) {
        const int32_t n = run[k];
        for (int32_t f = 0; f < table.FieldDefs().Count(); ++f) {
          const TTinyFieldDef& def = table.FieldDefs().Items(f);
          const size_t at = k * static_cast<size_t>(recSize) + table.FieldOffsets()[f];
          const int64_t slotAt = int64_t{items[n].DataOffset} + table.FieldOffsets()[f];
          const std::string where =
              "record " + std::to_string(n) + " field \"" + def.Name() + "\": ";
          if (IsBlobType(def.FieldType)) {
            // The blob is fetched only when its length and area have passed, since fetching relies
            // on both.
            if (CheckBlob(fixed.data() + at, slotAt, where)) {
              // The stored bytes must decode (decipher, then decompress).
              try {
                TMemoryStream decoded;
                table.FetchBlob(decoded, static_cast<int32_t>(slotAt), table.FieldIsEncrypted(f),
                                table.FieldIsCompressed(f));
              } catch (const std::exception& e) {
                // Caught for each blob, so that one that cannot be decoded does not end the check
                // of the remaining fields and records.
                Issue(slotAt, where + "blob cannot be decoded: " + e.what());
              }
            }
          } else if (IsStringType(def.FieldType)) {
            const uint8_t* p = plain.data() + at;
            const auto size =
                static_cast<size_t>(format::FieldSlotSize(def.FieldType, def.FieldSize));
            // The search is bounded by the slot, so text without a terminator gives len equal to
            // size. For "abc" in a 10-byte slot, len is 3 and bytes 3 to 9 must be zero.
            const size_t len = strnlen(reinterpret_cast<const char*>(p), size);
            if (len == size)
              Issue(slotAt, where + "text has no terminator within its slot");
            else if (std::any_of(p + len, p + size, [](uint8_t b) { return b; }))
              Issue(slotAt, where + "bytes after the text's terminator are not zero");
          }
        }
      }
      run.clear();
    };
    for (int32_t n = 0; n < counted; ++n) {
      Step();
      // Records with an offset outside the file were reported above and are left out, so that the
      // run's read stays within the file.
      if (!known[n] || items[n].DeleteFlag || !Inside(items[n].DataOffset, recSize)) continue;
      // A full run or a gap ends the run. With 100-byte records and the last one at 5000, a record
      // at 5100 joins the run, while one at 5300 starts a new one.
      if (!run.empty() &&
          (run.size() == runMax ||
           int64_t{items[n].DataOffset} != int64_t{items[run.back()].DataOffset} + recSize))
        checkRun();
      run.push_back(n);
    }
    // The loop checks a run only when the next record cannot join it, so the last run is still
    // waiting.
    checkRun();

    for (int32_t i = 0; i < table.IndexDefs().Count(); ++i)
      CheckIndex(table, i, items, known, headerAt);
  }

  // True when the blob's area lies in the file.
  bool CheckBlob(const uint8_t* slot, int64_t slotAt, const std::string& where) {
    const format::TBlobHeader blob = format::TBlobHeader::DecodeFrom(slot);
    // This is reported without giving up on the blob, because the remaining header values can
    // still be tested.
    if (std::any_of(slot + 12, slot + 20, [](uint8_t b) { return b; }))
      Issue(slotAt + 12, where + "reserved bytes of the blob header are not zero");
    // The area must be a whole number of units and larger than the data, so there is always at
    // least one filler byte. A negative area size fails the last comparison.
    if (blob.DataSize < 0 || blob.AreaSize % format::kBlobAreaUnit != 0 ||
        blob.AreaSize <= blob.DataSize) {
      Issue(slotAt, where + "blob length " + std::to_string(blob.DataSize) + " does not fit area " +
                        std::to_string(blob.AreaSize));
      return false;
    }
    if (!Inside(blob.DataOffset, blob.AreaSize)) {
      Issue(slotAt, where + "blob area at " + std::to_string(blob.DataOffset) + " (" +
                        std::to_string(blob.AreaSize) + " bytes) lies outside the file");
      return false;
    }
    // Gives 1 to kBlobAreaUnit bytes; data that fills its units exactly is followed by one whole
    // unit of filler. The area tests above ensure that this read stays inside the area.
    const int32_t filler = format::kBlobAreaUnit - blob.DataSize % format::kBlobAreaUnit;
    std::vector<uint8_t> tail(static_cast<size_t>(filler));
    io_.ReadBuffer(int64_t{blob.DataOffset} + blob.DataSize, tail.data(), filler);
    if (std::any_of(tail.begin(), tail.end(), [](uint8_t b) { return b; }))
      Issue(int64_t{blob.DataOffset} + blob.DataSize, where + "blob filler bytes are not zero");
    return true;
  }

  void CheckIndex(TTinyTableIO& table, int32_t i, const std::vector<format::TRecordTabItem>& items,
                  const std::vector<bool>& known, int32_t headerAt) {
    const format::TIndexHeader& ih = table.TableHeader().IndexHeader[i];
    // Records beyond the record table's chain are not known; a chain that
    // reaches them is reported below.
    const int32_t total = static_cast<int32_t>(items.size());
    const std::string what = "index \"" + table.IndexDefs().Items(i).Name() + "\"";
    const int64_t entryAt = headerAt + format::kThIndexTab + format::kIndexEntrySize * i;
    const auto blocks = ReadChain(ih.IndexOffset, total, format::kIndexTabEntrySize, what);
    // Holds the link of each record's index entry: -2 means that the entry was not read, -1 ends
    // the chain, and other values are record numbers.
    std::vector<int32_t> next(static_cast<size_t>(total), -2);
    int64_t pos = ih.IndexOffset;
    std::vector<int64_t> blockAt;
    for (size_t k = 0; k < blocks.size(); ++k) {
      blockAt.push_back(pos);
      for (int32_t e = 0; e < format::kEntriesPerBlock; ++e) {
        const int32_t n = static_cast<int32_t>(k) * format::kEntriesPerBlock + e;
        if (n >= total) break;
        const format::TIndexTabItem item =
            format::DecodeIndexTabItem(blocks[k].data() + 4 + e * format::kIndexTabEntrySize);
        const int64_t at = pos + 4 + e * format::kIndexTabEntrySize;
        // Index entries lie in record order, so entry n must name record n. The key order is held
        // by the links alone.
        if (item.RecIndex != n)
          Issue(at, what + " entry " + std::to_string(n) + " names record " +
                        std::to_string(item.RecIndex));
        if (item.Next < -1 || item.Next >= total) {
          Issue(at + 4, what + " entry " + std::to_string(n) + " links to " +
                            std::to_string(item.Next) + ", outside the table");
          // A link out of range is treated as the end of the chain, because the walk below uses
          // links as subscripts. The records cut off this way are counted as skipped.
          next[n] = -1;
        } else {
          next[n] = item.Next;
        }
      }
      pos = format::DecodeInt32(blocks[k].data());
    }
    // When no record entry could be read, total is 0 and every head record fails this test, which
    // ends the check of the index.
    if (ih.StartIndex < 0 || ih.StartIndex >= total) {
      Issue(entryAt + 70,
            what + " head record " + std::to_string(ih.StartIndex) + " is outside the table");
      return;
    }

    // The chain must pass every record exactly once, live ones in key order.
    std::vector<bool> seen(static_cast<size_t>(total), false);
    int32_t cur = ih.StartIndex;
    int32_t prevLive = -1;
    int32_t steps = 0;
    std::vector<std::vector<uint8_t>> keyValues(static_cast<size_t>(table.FieldDefs().Count()));
    const bool unique = (table.IndexDefs().Items(i).Options & (tiPrimary | tiUnique)) != 0;
    TMemoryStream value;
    // The step limit ends the walk even if the links form a ring.
    for (; cur >= 0 && steps < total; ++steps) {
      if (seen[cur]) {
        Issue(entryAt, what + " chain repeats record " + std::to_string(cur));
        break;
      }
      seen[cur] = true;
      // Happens when the index's own chain broke off earlier than the record table's.
      if (next[cur] == -2) {
        Issue(entryAt, what + " chain reaches record " + std::to_string(cur) +
                           " whose index entry is missing");
        break;
      }
      // Records whose fixed part is not in the file are reported above and
      // take no part in the key order.
      if (known[cur] && !items[cur].DeleteFlag && Inside(items[cur].DataOffset, table.RecSize())) {
        // Each live record is compared with the live one before it. Deleted records stay in the
        // chain but are passed over: for 4, 7 (deleted), 2 the comparison is between 4 and 2.
        if (prevLive >= 0) {
          try {
            TFieldBuffers key;
            for (int32_t f = 0; f < table.FieldDefs().Count(); ++f) {
              const TTinyFieldDef& def = table.FieldDefs().Items(f);
              if (IsBlobType(def.FieldType)) {
                // An empty entry keeps the later fields at their own field numbers in the key.
                key.Add(nullptr, 0, 0);
                continue;
              }
              table.ReadFieldValue(value, prevLive, f);
              // Each field's bytes get a vector of their own, because value is reused for the next
              // field while key is handed a pointer to these.
              keyValues[f] = value.Bytes();
              key.Add(keyValues[f].data(), def.FieldType,
                      static_cast<int32_t>(keyValues[f].size()));
            }
            const TRecordRef ref{items[cur].DataOffset, cur};
            // The key is that of the earlier record, so a positive result means that it sorts
            // after the current one.
            const int32_t order = table.CompareKeyWithRecord(key, ref, i);
            if (order > 0)
              Issue(entryAt, what + " chain leaves key order: record " + std::to_string(prevLive) +
                                 " comes before record " + std::to_string(cur));
            // Equal keys are an issue only for a primary or unique index.
            if (order == 0 && unique)
              Issue(entryAt, what + " is unique but records " + std::to_string(prevLive) + " and " +
                                 std::to_string(cur) + " hold the same key");
          } catch (const std::exception& e) {
            Issue(entryAt, what + " keys of records " + std::to_string(prevLive) + " and " +
                               std::to_string(cur) + " cannot be compared: " + e.what());
          }
        }
        // Moves on even after a failed comparison, so each issue concerns just one pair of
        // neighbours.
        prevLive = cur;
      }
      cur = next[cur];
    }
    // Covers a ring through all records: with total 3 and links 0, 1, 2, 0 the loop stops at the
    // step limit with cur at 0. A shorter ring such as 0, 1, 0 is caught by seen instead.
    if (cur >= 0 && steps >= total)
      Issue(entryAt, what + " chain does not end after " + std::to_string(total) + " records");
    // A chain that ended early leaves its remaining records unseen, so they are summed up in one
    // issue instead of one each.
    int32_t skipped = 0;
    int32_t firstSkipped = -1;
    for (int32_t n = 0; n < total; ++n)
      if (!seen[n]) {
        if (firstSkipped < 0) firstSkipped = n;
        ++skipped;
      }
    if (skipped > 0)
      Issue(entryAt, what + " chain skips " + std::to_string(skipped) + " record(s), first " +
                         std::to_string(firstSkipped));
  }

  TTinyDBFileIO& io_;
  std::function<void(int32_t)> progress_;
  int64_t size_;
  // Taken from the table headers and used only for progress, so a wrong total distorts the
  // percentage but not the issues.
  int64_t totalRecords_ = 0;
  int64_t walked_ = 0;
  std::string prefix_;
  std::vector<TCheckIssue> issues_;
};

}  // namespace

std::vector<TCheckIssue> CheckDatabaseFile(TTinyDBFileIO& fileIO,
                                           const std::function<void(int32_t)>& progress) {
  // Each call gets a Checker of its own, so no issues or counts carry over. An empty progress
  // function is allowed, as it is tested before each call.
  return Checker(fileIO, progress).Run();
}

}  // namespace engine
