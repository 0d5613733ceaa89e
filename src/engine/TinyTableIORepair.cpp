// Table I/O: rebuilding a table's record total and index chains from its live
// records, for files damaged by writers that did not finish or did not follow
// the layout.
#include <algorithm>
#include <numeric>

#include "engine/DatabaseError.h"
#include "engine/TinyTableIO.h"

namespace engine {

// Rebuilds the record total and every index chain from the record table and the keys stored in the
// live records, and returns a text for each change. Under one file lock it loads the table afresh,
// marks the records in rolledBack_ deleted, cuts a total that is too high, and then works out for
// each index the chain it should have. Only index-table blocks with differing entries are
// rewritten. With dryRun the findings are collected but the file is not written.
std::vector<std::string> TTinyTableIO::Repair(bool dryRun) {
  std::vector<std::string> changes;
  TFileLockGuard lock(file_);
  file_.ReloadDirectory();
  Load();
  const int32_t known = static_cast<int32_t>(recTabItems_.size());

  // Records whose fixed part is missing or shared with a later record.
  for (int32_t r : rolledBack_) {
    // A record already deleted on file needs neither a write nor a report.
    if (DeletedOnFile(r)) continue;
    changes.push_back("record " + std::to_string(r) +
                      ": fixed part missing or shared with a later record; marked deleted");
    if (!dryRun) MarkDeleted(r);
  }
  rolledBack_.clear();
  needsRecovery_ = false;

  if (known < header_.RecordTotal) {
    changes.push_back("record total " + std::to_string(header_.RecordTotal) + " cut to " +
                      std::to_string(known) + ", the entries the record table holds");
    if (!dryRun) {
      header_.RecordTotal = known;
      WriteInt32Field(format::kThRecordTotal, known);
    }
  }
  // Without entries there is no chain, and chain.front() below needs at least one element.
  if (known == 0) return changes;

  // Each chain: the live records in key order (equal keys by record number),
  // then the deleted ones.
  const size_t blocksNeeded =
      static_cast<size_t>((known + format::kEntriesPerBlock - 1) / format::kEntriesPerBlock);
  std::vector<TRecordRef> live;
  PhysicalList().ForEach([&](int32_t, const TRecordRef& ref) {
    live.push_back(ref);
    return true;
  });
  // Owns the bytes that keyOf points to, so it has to outlive the sort of each index.
  std::vector<std::vector<std::vector<uint8_t>>> keys(live.size());
  for (int32_t i = 0; i < indexDefs_.Count(); ++i) {
    const TTinyIndexDef& index = indexDefs_.Items(i);
    const std::string what = "index \"" + index.Name() + "\": ";
    std::vector<TFieldBuffers> keyOf(live.size());
    for (size_t k = 0; k < live.size(); ++k) {
      keys[k].assign(static_cast<size_t>(fieldDefs_.Count()), {});
      for (int32_t f = 0; f < fieldDefs_.Count(); ++f) {
        const bool used = std::find(index.FieldIdxes.begin(), index.FieldIdxes.end(), f) !=
                          index.FieldIdxes.end();
        if (used && !IsBlobType(fieldDefs_.Items(f).FieldType)) {
          ReadSlot(live[k].DataOffset, f, keys[k][f]);
          keyOf[k].Add(keys[k][f].data(), fieldDefs_.Items(f).FieldType, SlotSize(f));
        } else {
          // The empty placeholder keeps buffer f in step with field f, since the index names its
          // fields by number.
          keyOf[k].Add(nullptr, fieldDefs_.Items(f).FieldType, 0);
        }
      }
    }
    std::vector<size_t> order(live.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts positions in live, comparing the loaded key of a with the record of b. Equal keys stay
    // in the order in which PhysicalList gave them.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return CompareKey(keyOf[a], live[b], index, false, 0) < 0;
    });
    std::vector<int32_t> chain;
    for (size_t k : order) chain.push_back(live[k].RecIndex);
    for (int32_t r = 0; r < known; ++r)
      if (recTabItems_.Deleted(static_cast<size_t>(r))) chain.push_back(r);
    std::vector<int32_t> next(static_cast<size_t>(known), -1);
    // Live records 2 and 0 in key order with record 1 deleted give the chain 2, 0, 1: next[2] = 0,
    // next[0] = 1, next[1] = -1.
    for (size_t k = 0; k + 1 < chain.size(); ++k) next[chain[k]] = chain[k + 1];

    format::TIndexHeader& ih = header_.IndexHeader[i];
    TIntegerAry& blocks = idxTabBlockOffsets_[i];
    bool headerChanged = false;
    // blocksNeeded is rounded up: with 1024 entries to a block, 1025 records need two.
    if (blocks.size() < blocksNeeded) {
      changes.push_back(what + std::to_string(blocksNeeded - blocks.size()) +
                        " missing index-table block(s) added");
      // Blocks past the first missing one are not trusted: new ones follow.
      while (!dryRun && blocks.size() < blocksNeeded) {
        const int32_t at = static_cast<int32_t>(file_.FileSize());
        CheckFileRoom(format::kIndexTabBlockSize);
        const std::vector<uint8_t> zero(format::kIndexTabBlockSize, 0);
        file_.WriteAt(at, zero.data(), format::kIndexTabBlockSize);
        // The first block is found through the header, each later one through the link in the
        // first four bytes of the block before it. The block itself is written before that link.
        if (blocks.empty()) {
          ih.IndexOffset = at;
          headerChanged = true;
        } else {
          uint8_t link[4];
          format::EncodeInt32(link, at);
          file_.WriteAt(blocks.back(), link, 4);
        }
        blocks.push_back(at);
      }
    }
    int32_t relinked = 0;
    std::vector<uint8_t> block(format::kIndexTabBlockSize);
    // A dry run adds no blocks, so there may be fewer than needed; entries of missing blocks are
    // not counted as relinked.
    for (size_t b = 0; b < blocks.size() && b < blocksNeeded; ++b) {
      const int32_t first = static_cast<int32_t>(b) * format::kEntriesPerBlock;
      // The last block may be partly used: with 1500 records and 1024 entries to a block, block 1
      // starts at record 1024 and holds 476.
      const int32_t count = std::min(format::kEntriesPerBlock, known - first);
      const int32_t bytes = 4 + count * format::kIndexTabEntrySize;
      file_.ReadAt(blocks[b], block.data(), bytes);
      bool changed = false;
      for (int32_t e = 0; e < count; ++e) {
        uint8_t* raw = block.data() + 4 + e * format::kIndexTabEntrySize;
        const format::TIndexTabItem want{first + e, next[first + e]};
        const format::TIndexTabItem have = format::DecodeIndexTabItem(raw);
        if (have.RecIndex == want.RecIndex && have.Next == want.Next) continue;
        format::EncodeIndexTabItem(raw, want);
        changed = true;
        ++relinked;
      }
      // The bytes include the block's own link, which was set before this read and so goes back
      // unchanged.
      if (changed && !dryRun) file_.WriteAt(blocks[b], block.data(), bytes);
    }
    if (relinked > 0)
      changes.push_back(what + std::to_string(relinked) + " index-table entr" +
                        (relinked == 1 ? "y" : "ies") + " relinked");
    if (ih.StartIndex != chain.front()) {
      changes.push_back(what + "head record " + std::to_string(ih.StartIndex) + " set to " +
                        std::to_string(chain.front()));
      ih.StartIndex = chain.front();
      headerChanged = true;
    }
    // Written after the entries, so that a new head is on file only once the chain behind it is.
    if (headerChanged && !dryRun) WriteWholeHeader();
  }
  // The lists in memory still follow the old chains until they are loaded again.
  if (!dryRun) LoadLists();
  return changes;
}

}  // namespace engine
