// Table I/O: loading a table's lists from the file, key comparison, index
// searches, record and field reads, position conversions.
#include "engine/TinyTableIO.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/DatabaseError.h"
#include "engine/EngineMessages.h"
#include "engine/EntryChain.h"
#include "engine/TinySession.h"
#include "platform/Collation.h"

namespace engine {

namespace {

template <typename T>
int32_t Sign(const T& key, const T& stored) {
  if (key == stored) return 0;
  return key < stored ? -1 : 1;
}

}  // namespace

TTinyTableIO::TTinyTableIO(TTableFile& file) : file_(file), fieldDefs_(this), indexDefs_(this) {}

TTinyTableIO::TTinyTableIO(TTinyDBFileIO& fileIO)
    : ownedFile_(std::make_unique<TDBFileTableFile>(fileIO)),
      file_(*ownedFile_),
      fieldDefs_(this),
      indexDefs_(this) {}

void TTinyTableIO::Open() {
  if (refCount_ == 0) {
    TFileLockGuard lock(file_);
    try {
      Load();
      // What a writer killed halfway left is mended at once where the file
      // can be written; otherwise the lists keep leaving it out.
      if (needsRecovery_ && mendOnOpen_) {
        try {
          Recover();
        } catch (const std::exception&) {
          LoadLists();
        }
      }
    } catch (...) {
      ClearState();
      throw;
    }
  }
  ++refCount_;
}

void TTinyTableIO::Close() {
  if (refCount_ == 0) return;
  if (--refCount_ == 0) ClearState();
}

void TTinyTableIO::ClearState() {
  fieldDefs_.Clear();
  indexDefs_.Clear();
  indexLists_.clear();
  recTabItems_.clear();
  recTabBlockOffsets_.clear();
  idxTabBlockOffsets_.clear();
  fieldOffsets_.clear();
  recSize_ = 0;
  autoIncFieldIdx_ = -1;
  stale_ = false;
  keyCache_.clear();
  headerOnFile_.clear();
}

format::TTableHeader TTinyTableIO::ReadHeader() {
  std::vector<uint8_t>& raw = headerOnFile_;
  raw.resize(format::kTableHeaderSize);
  try {
    file_.ReadAt(file_.TableHeaderOffset(tableIdx_), raw.data(), format::kTableHeaderSize);
  } catch (...) {
    raw.clear();
    throw;
  }
  return format::TTableHeader::DecodeFrom(raw.data());
}

void TTinyTableIO::Load() {
  tableIdx_ = file_.FindTable(tableName_);
  if (tableIdx_ < 0) DatabaseErrorFmt(msg::kTableNotFound, tableName_);
  headerOffset_ = file_.TableHeaderOffset(tableIdx_);
  header_ = ReadHeader();

  fieldDefs_.BeginUpdate();
  fieldDefs_.Clear();
  for (int32_t i = 0; i < header_.FieldCount; ++i) {
    const format::TFieldTabItem& entry = header_.FieldTab[i];
    TTinyFieldDef& def = fieldDefs_.Add();
    def.SetName(entry.FieldName);
    def.FieldType = entry.FieldType;
    def.FieldSize = entry.FieldSize;
    def.DataProcessMode = entry.DataProcessMode;
  }
  fieldDefs_.EndUpdate();

  indexDefs_.BeginUpdate();
  indexDefs_.Clear();
  for (int32_t i = 0; i < header_.IndexCount; ++i) {
    const format::TIndexHeader& entry = header_.IndexHeader[i];
    TTinyIndexDef& def = indexDefs_.Add();
    def.SetName(entry.IndexName);
    def.Options = entry.IndexOptions;
    // Field numbers outside the table would make every comparison read past
    // the record: a damaged entry keeps only the valid ones.
    for (int32_t f : entry.FieldIdxes())
      if (f >= 0 && f < header_.FieldCount) def.FieldIdxes.push_back(f);
  }
  indexDefs_.EndUpdate();

  ComputeLayout();
  // A field whose slot size cannot be known, a fixed part larger than any
  // table can declare, or records whose fixed part is larger than the file,
  // mean a damaged header: nothing could be read or written safely. (A wide
  // table without records is larger than its file, which is normal.)
  for (int32_t f = 0; f < fieldDefs_.Count(); ++f)
    if (SlotSize(f) <= 0 || recSize_ > format::kMaxRecordSize ||
        (header_.RecordTotal > 0 && int64_t{recSize_} > file_.FileSize()))
      DatabaseErrorFmt(msg::kFieldDefsDamaged, tableName_);
  LoadLists();
}

void TTinyTableIO::ComputeLayout() {
  fieldOffsets_.clear();
  recSize_ = 0;
  autoIncFieldIdx_ = -1;
  int64_t size = 0;
  for (int32_t i = 0; i < fieldDefs_.Count(); ++i) {
    fieldOffsets_.push_back(static_cast<int32_t>(std::min<int64_t>(size, format::kMaxFileSize)));
    size += SlotSize(i);
    recSize_ = static_cast<int32_t>(std::min<int64_t>(size, format::kMaxFileSize));
    if (autoIncFieldIdx_ < 0 && fieldDefs_.Items(i).FieldType == ftAutoInc) autoIncFieldIdx_ = i;
  }
}

int32_t TTinyTableIO::SlotSize(int32_t fieldIdx) const {
  const TTinyFieldDef& def = fieldDefs_.Items(fieldIdx);
  // A declared size no file could hold stands for an unknown layout.
  if (def.FieldSize < 0 || def.FieldSize >= format::kMaxFileSize) return 0;
  return format::FieldSlotSize(def.FieldType, def.FieldSize);
}

namespace {

// A chain step needs the next link and the record's place (negative when it is
// deleted): kept side by side, a step touches one cache line, not two.
struct TChainLink {
  int32_t Next;
  int32_t DataOffset;
};

// The entries of an index chain, in the chain's order, as a plain walk from
// head finds them: it stops at a link outside the table, at an entry reached
// before, or after limit entries. Walking link by link waits for one memory
// access after another; so the chain is first walked in pieces, several at a
// time, each from an entry whose number is a multiple of kStride up to the
// next such entry, and the pieces are then put together from head on. The
// live entries reached go to list (between its BulkBegin and BulkEnd).
// Returns the number of entries reached.
int32_t WalkChain(const std::vector<TChainLink>& chain, int32_t head, int32_t limit,
                  std::vector<uint64_t>& seen, TIndexList& list) {
  constexpr int32_t kStride = 32;  // a power of two
  constexpr int32_t kCap = 1024;   // a longer piece ends early; the walk goes on from there
  constexpr int32_t kCursors = 32;
  const auto count = static_cast<int32_t>(chain.size());
  // One bit per entry, so that the marks of a large table stay in cache.
  seen.assign((chain.size() + 63) / 64, 0);
  if (count == 0) return 0;
  const int32_t pieces = (count + kStride - 1) / kStride;
  std::vector<TRecordRef> walked;  // of each entry: record place and number
  walked.reserve(chain.size());
  std::vector<int32_t> pieceAt(static_cast<size_t>(pieces)), pieceLen(static_cast<size_t>(pieces)),
      pieceEnd(static_cast<size_t>(pieces));
  // Each cursor walks one piece into its own part of buffer; one that ends
  // its piece hands it over and takes the next piece, so that all cursors
  // keep a memory access in flight until the pieces run out.
  std::vector<TRecordRef> buffer(static_cast<size_t>(kCursors) * kCap);
  int32_t at[kCursors], len[kCursors], piece[kCursors], part[kCursors];
  int32_t nextPiece = 0;
  int32_t active = 0;
  auto begin = [&](int32_t c) {
    piece[c] = nextPiece++;
    at[c] = piece[c] * kStride;
    len[c] = 0;
  };
  for (; active < kCursors && nextPiece < pieces; ++active) {
    part[active] = active * kCap;
    begin(active);
  }
  while (active > 0) {
    for (int32_t c = 0; c < active;) {
      const TChainLink link = chain[static_cast<size_t>(at[c])];
      buffer[static_cast<size_t>(part[c] + len[c]++)] = TRecordRef{link.DataOffset, at[c]};
      const int32_t next = link.Next;
      if (next >= 0 && next < count && (next & (kStride - 1)) != 0 && len[c] < kCap) {
        // Asked for now, the entry is there when this cursor's turn comes again.
        __builtin_prefetch(&chain[static_cast<size_t>(next)]);
        at[c] = next;
        ++c;
        continue;
      }
      const auto p = static_cast<size_t>(piece[c]);
      pieceEnd[p] = next;
      pieceAt[p] = static_cast<int32_t>(walked.size());
      pieceLen[p] = len[c];
      walked.insert(walked.end(), buffer.begin() + part[c], buffer.begin() + part[c] + len[c]);
      if (nextPiece < pieces) {
        begin(c);
        ++c;
      } else {
        // The last cursor takes this one's place and steps in this round.
        --active;
        at[c] = at[active];
        len[c] = len[active];
        piece[c] = piece[active];
        part[c] = part[active];
      }
    }
  }
  // The plain walk, taking a whole piece where one starts.
  int32_t steps = 0;
  auto take = [&](int32_t n, int32_t dataOffset) {
    uint64_t& word = seen[static_cast<size_t>(n) / 64];
    const uint64_t bit = uint64_t{1} << (static_cast<unsigned>(n) % 64);
    if (steps >= limit || (word & bit) != 0) return false;
    word |= bit;
    ++steps;
    if (dataOffset >= 0) list.BulkAdd(TRecordRef{dataOffset, n});
    return true;
  };
  // A look-ahead follows the pieces' ends up to kAhead pieces ahead of the
  // walk and asks for those pieces' entries, whose places are far apart; lead
  // counts the pieces asked for that the walk has not reached yet. It stops
  // where a piece's end is no piece's start, and starts again behind the next
  // piece the walk reaches.
  constexpr int32_t kAhead = 8;
  constexpr int32_t kPerLine = 64 / static_cast<int32_t>(sizeof(TRecordRef));
  int32_t ahead = -1;
  int32_t lead = 0;
  int32_t cur = head;
  while (cur >= 0 && cur < count) {
    if ((cur & (kStride - 1)) != 0) {
      const TChainLink link = chain[static_cast<size_t>(cur)];
      if (!take(cur, link.DataOffset)) return steps;
      cur = link.Next;
      continue;
    }
    const auto p = static_cast<size_t>(cur / kStride);
    if (lead > 0) {
      --lead;
    } else {
      ahead = pieceEnd[p];
    }
    for (; lead < kAhead && ahead >= 0 && ahead < count && (ahead & (kStride - 1)) == 0; ++lead) {
      const auto q = static_cast<size_t>(ahead / kStride);
      const TRecordRef* first = walked.data() + pieceAt[q];
      for (int32_t k = 0; k < std::min(pieceLen[q], 16 * kPerLine); k += kPerLine)
        __builtin_prefetch(first + k);
      ahead = pieceEnd[q];
    }
    for (int32_t k = 0; k < pieceLen[p]; ++k) {
      const TRecordRef& entry = walked[static_cast<size_t>(pieceAt[p] + k)];
      if (!take(entry.RecIndex, entry.DataOffset)) return steps;
    }
    cur = pieceEnd[p];
  }
  return steps;
}

}  // namespace

void TTinyTableIO::LoadLists() {
  ++listsVersion_;
  const int32_t total = std::max(header_.RecordTotal, 0);
  const int64_t fileSize = file_.FileSize();
  // Every counted record has a 5-byte entry in the file: a larger total is
  // damage. Nothing below is sized by the total itself, only by what was read.
  if (header_.RecordTotal < 0 || total > fileSize / format::kRecordTabEntrySize)
    DatabaseErrorFmt(msg::kDamaged, tableName_);

  // The record table, block by block. A chain that ends early (a damaged file)
  // leaves the records it does not reach out, as if deleted.
  recTabItems_.clear();
  recTabBlockOffsets_.clear();
  const TChainRead read = [this](int64_t at, void* buffer, int32_t size) {
    file_.ReadAt(at, buffer, size);
  };
  try {
    WalkEntryChain(read, fileSize, header_.RecTabOffset, total, format::kRecordTabEntrySize,
                   "record-table", [&](const TChainBlock& b) {
                     recTabBlockOffsets_.push_back(static_cast<int32_t>(b.Offset));
                     // Grown as read, but never past the total: a whole chain
                     // ends with no spare room, and nothing to copy once more.
                     const size_t need = recTabItems_.size() + static_cast<size_t>(b.Count);
                     if (need > recTabItems_.capacity())
                       recTabItems_.reserve(std::max(need, std::min(static_cast<size_t>(total),
                                                                    2 * recTabItems_.capacity())));
                     for (int32_t k = 0; k < b.Count; ++k)
                       recTabItems_.push_back(format::DecodeRecordTabItem(
                           b.Entries + k * format::kRecordTabEntrySize));
                   });
  } catch (const EChainDamage&) {
  }
  // A chain cut short leaves spare room; what stays loaded takes none.
  recTabItems_.shrink_to_fit();
  const int32_t known = static_cast<int32_t>(recTabItems_.size());
  ResetKeyCache();

  // A live record whose fixed part is not (wholly) in the file, or that shares
  // its fixed part with a later record, is what a writer killed after counting
  // it leaves: it is kept out of the lists and marked deleted by the next write.
  needsRecovery_ = false;
  {
    // Records appended one after another are in rising offset order, where no
    // two can share a place: only otherwise are the places sorted and compared.
    bool rising = true;
    int32_t last = -1;
    for (int32_t n = 0; n < known; ++n) {
      if (recTabItems_.Deleted(n)) continue;
      const int32_t offset = recTabItems_.DataOffset(n);
      if (offset < format::kHeadSize || int64_t{offset} + recSize_ > fileSize) {
        recTabItems_.MarkDeleted(n);
        needsRecovery_ = true;
        continue;
      }
      rising = rising && offset > last;
      last = offset;
    }
    std::vector<std::pair<int32_t, int32_t>> byOffset;
    if (!rising) {
      for (int32_t n = 0; n < known; ++n)
        if (!recTabItems_.Deleted(n)) byOffset.emplace_back(recTabItems_.DataOffset(n), n);
      std::sort(byOffset.begin(), byOffset.end());
    }
    for (size_t k = 1; k < byOffset.size(); ++k)
      if (byOffset[k].first == byOffset[k - 1].first) {
        recTabItems_.MarkDeleted(static_cast<size_t>(byOffset[k - 1].second));
        needsRecovery_ = true;
      }
    if (needsRecovery_) {
      rolledBack_.clear();
      for (int32_t n = 0; n < known; ++n)
        if (recTabItems_.Deleted(n)) rolledBack_.push_back(n);
    }
  }

  indexLists_.assign(static_cast<size_t>(indexDefs_.Count() + 1), TIndexList());
  int32_t live = 0;
  for (int32_t n = 0; n < known; ++n) live += recTabItems_.Deleted(n) ? 0 : 1;
  TIndexList& physical = indexLists_[0];
  physical.BulkBegin(static_cast<size_t>(live));
  for (int32_t n = 0; n < known; ++n)
    if (!recTabItems_.Deleted(n)) physical.BulkAdd(TRecordRef{recTabItems_.DataOffset(n), n});
  physical.BulkEnd();

  idxTabBlockOffsets_.assign(static_cast<size_t>(indexDefs_.Count()), TIntegerAry());
  std::vector<TChainLink> chain(indexDefs_.Count() > 0 ? static_cast<size_t>(known) : 0);
  for (size_t n = 0; n < chain.size(); ++n)
    chain[n].DataOffset = recTabItems_.Deleted(n) ? -1 : recTabItems_.DataOffset(n);
  std::vector<uint64_t> seen;
  for (int32_t i = 0; i < indexDefs_.Count(); ++i) {
    const format::TIndexHeader& ih = header_.IndexHeader[i];
    if (ih.IndexOffset == 0 || known == 0) continue;
    // Entries not reached through the block chain stay unknown (-2).
    for (TChainLink& link : chain) link.Next = -2;
    int32_t entriesRead = 0;
    try {
      WalkEntryChain(
          read, fileSize, ih.IndexOffset, known, format::kIndexTabEntrySize, "index-table",
          [&](const TChainBlock& b) {
            idxTabBlockOffsets_[i].push_back(static_cast<int32_t>(b.Offset));
            for (int32_t k = 0; k < b.Count; ++k)
              chain[static_cast<size_t>(entriesRead + k)].Next =
                  format::DecodeIndexTabItem(b.Entries + k * format::kIndexTabEntrySize).Next;
            entriesRead += b.Count;
          });
    } catch (const EChainDamage&) {
    }
    TIndexList& list = indexLists_[i + 1];
    list.BulkBegin(static_cast<size_t>(live));
    const int32_t reached = WalkChain(chain, ih.StartIndex, total, seen, list);
    list.BulkEnd();
    // A live record the chain does not reach: an append or a move between
    // chain places that was cut short. Mended when every block is there.
    if ((reached < known || list.Count() < live) && entriesRead == known) needsRecovery_ = true;
  }
}

void TTinyTableIO::Refresh(bool oneRead) {
  if (tableIdx_ < 0) return;
  // The directory may have changed under us (a table deleted or created by
  // another writer): the header is found again by name when its place moved.
  std::vector<uint8_t>& raw = scratchHeader_;
  raw.resize(format::kTableHeaderSize);
  bool headerRead = false;
  if (oneRead)
    headerRead = file_.ReloadDirectoryAndRead(headerOffset_, raw.data(), format::kTableHeaderSize);
  else
    file_.ReloadDirectory();
  bool moved = true;
  format::TTableHeader onFile;
  if (tableIdx_ < file_.TableCount() && file_.TableHeaderOffset(tableIdx_) == headerOffset_) {
    if (!headerRead) file_.ReadAt(headerOffset_, raw.data(), format::kTableHeaderSize);
    // The same bytes as this process last read or wrote there: nothing changed.
    if (!stale_ && raw == headerOnFile_) return;
    onFile = format::TTableHeader::DecodeFrom(raw.data());
    moved = !format::SameStoredName(onFile.TableName, tableName_);
  }
  if (moved) {
    Load();
    stale_ = false;
    return;
  }
  bool changed =
      stale_ || onFile.RecordTotal != header_.RecordTotal ||
      onFile.FieldCount != header_.FieldCount || onFile.AutoIncCounter != header_.AutoIncCounter ||
      onFile.RecTabOffset != header_.RecTabOffset || onFile.IndexCount != header_.IndexCount;
  for (int32_t i = 0; !changed && i < header_.IndexCount; ++i)
    changed = onFile.IndexHeader[i].IndexOffset != header_.IndexHeader[i].IndexOffset ||
              onFile.IndexHeader[i].StartIndex != header_.IndexHeader[i].StartIndex;
  if (!changed) return;
  // Another writer (or a write of ours that failed halfway) changed the table:
  // take the file's state, so new records get the next free number and chains
  // are linked from their current heads. An index added meanwhile (possible
  // while the table had no record) brings the definitions up to date as well.
  if (onFile.IndexCount != header_.IndexCount || onFile.FieldCount != header_.FieldCount) {
    Load();
  } else {
    header_ = onFile;
    headerOnFile_ = raw;
    LoadLists();
  }
  stale_ = false;
}

int32_t TTinyTableIO::GetPrimaryIndexIdx() const {
  for (int32_t i = 0; i < indexDefs_.Count(); ++i)
    if (indexDefs_.Items(i).Options & tiPrimary) return i;
  return -1;
}

int32_t TTinyTableIO::CompareFieldValue(const void* keyData, const void* recData, int32_t fieldType,
                                        int32_t dataSize, bool partialCompare,
                                        bool caseInsensitive) {
  switch (fieldType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid: {
      const char* key = static_cast<const char*>(keyData);
      const char* rec = static_cast<const char*>(recData);
      const size_t keyLen = strnlen(key, static_cast<size_t>(dataSize));
      size_t recLen = strnlen(rec, static_cast<size_t>(dataSize));
      if (partialCompare) recLen = std::min(recLen, keyLen);
      const int c = Sessions().Collation().Compare(std::string_view(key, keyLen),
                                                   std::string_view(rec, recLen), caseInsensitive);
      return c == 0 ? 0 : (c < 0 ? -1 : 1);
    }
    case ftSmallint:
      return Sign(LoadFieldValue<int16_t>(keyData), LoadFieldValue<int16_t>(recData));
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime:
      return Sign(LoadFieldValue<int32_t>(keyData), LoadFieldValue<int32_t>(recData));
    case ftWord:
      return Sign(LoadFieldValue<uint16_t>(keyData), LoadFieldValue<uint16_t>(recData));
    case ftBoolean:
      return Sign(LoadFieldValue<uint16_t>(keyData) != 0, LoadFieldValue<uint16_t>(recData) != 0);
    case ftFloat:
    case ftCurrency:
    case ftDateTime:
      return Sign(LoadFieldValue<double>(keyData), LoadFieldValue<double>(recData));
    case ftLargeint:
      return Sign(LoadFieldValue<int64_t>(keyData), LoadFieldValue<int64_t>(recData));
    default:
      return 0;
  }
}

void TTinyTableIO::ReadSlot(int32_t dataOffset, int32_t fieldIdx, std::vector<uint8_t>& out) {
  const int32_t size = SlotSize(fieldIdx);
  std::vector<uint8_t>& raw = slot_;
  raw.resize(static_cast<size_t>(size));
  out.resize(static_cast<size_t>(size));
  file_.ReadAt(int64_t{dataOffset} + fieldOffsets_[fieldIdx], raw.data(), size);
  file_.DecodeField(raw.data(), out.data(), FieldIsEncrypted(fieldIdx), size);
}

const uint8_t* TTinyTableIO::StoredKeySlot(const TRecordRef& ref, int32_t fieldIdx) {
  TKeyCache& cache = keyCache_[static_cast<size_t>(fieldIdx)];
  const size_t n = static_cast<size_t>(ref.RecIndex);
  if (cache.slotSize == 0 || ref.RecIndex < 0 || n >= cache.records) {
    ReadSlot(ref.DataOffset, fieldIdx, scratchStored_);
    return scratchStored_.data();
  }
  if (cache.known.size() < cache.records) cache.Allocate();
  uint8_t* place = cache.bytes.data() + n * static_cast<size_t>(cache.slotSize);
  if (!cache.known[n] || freshKeys_) {
    ReadSlot(ref.DataOffset, fieldIdx, scratchStored_);
    std::memcpy(place, scratchStored_.data(), static_cast<size_t>(cache.slotSize));
    cache.known[n] = 1;
  }
  return place;
}

void TTinyTableIO::ResetKeyCache() {
  keyCache_.assign(static_cast<size_t>(fieldDefs_.Count()), TKeyCache());
  for (int32_t i = 0; i < indexDefs_.Count(); ++i)
    for (int32_t f : indexDefs_.Items(i).FieldIdxes)
      if (!IsBlobType(fieldDefs_.Items(f).FieldType)) keyCache_[f].slotSize = SlotSize(f);
  for (TKeyCache& cache : keyCache_)
    if (cache.slotSize != 0) cache.records = recTabItems_.size();
}

void TTinyTableIO::ResizeKeyCache(int32_t count) {
  for (TKeyCache& cache : keyCache_) {
    if (cache.slotSize == 0 || cache.records >= static_cast<size_t>(count)) continue;
    cache.records = static_cast<size_t>(count);
    if (!cache.known.empty()) cache.Allocate();
  }
}

void TTinyTableIO::CacheKeySlot(int32_t recIndex, int32_t fieldIdx, const uint8_t* plain) {
  TKeyCache& cache = keyCache_[static_cast<size_t>(fieldIdx)];
  if (cache.slotSize == 0 || recIndex < 0) return;
  const size_t n = static_cast<size_t>(recIndex);
  if (n >= cache.records) cache.records = n + 1;
  if (plain == nullptr) {
    if (n < cache.known.size()) cache.known[n] = 0;
    return;
  }
  if (cache.known.size() < cache.records) cache.Allocate();
  std::memcpy(cache.bytes.data() + n * static_cast<size_t>(cache.slotSize), plain,
              static_cast<size_t>(cache.slotSize));
  cache.known[n] = 1;
}

int32_t TTinyTableIO::CompareKey(TFieldBuffers& buffers, const TRecordRef& ref,
                                 const TTinyIndexDef& index, bool partialCompare,
                                 int32_t fieldCount) {
  const int32_t n = static_cast<int32_t>(index.FieldIdxes.size());
  const int32_t used = fieldCount <= 0 ? n : std::min(fieldCount, n);
  const bool ci = (index.Options & tiCaseInsensitive) != 0;
  int32_t result = 0;
  for (int32_t k = 0; k < used && result == 0; ++k) {
    const int32_t f = index.FieldIdxes[k];
    const TTinyFieldDef& def = fieldDefs_.Items(f);
    if (IsBlobType(def.FieldType)) continue;
    const uint8_t* stored = StoredKeySlot(ref, f);
    const int32_t size = SlotSize(f);
    const TFieldBufferItem& item = buffers.Items(f);
    const uint8_t* key = static_cast<const uint8_t*>(item.Buffer);
    if (key == nullptr || item.FieldSize < size) {
      // The key is compared over the slot's size; a shorter buffer is padded.
      scratchKey_.assign(static_cast<size_t>(size), 0);
      if (key)
        std::memcpy(scratchKey_.data(), key, static_cast<size_t>(std::max(item.FieldSize, 0)));
      key = scratchKey_.data();
    }
    result = CompareFieldValue(key, stored, def.FieldType, size, partialCompare, ci);
  }
  if (index.Options & tiDescending) result = -result;
  return result;
}

int32_t TTinyTableIO::SearchIndexExact(TFieldBuffers& buffers, const TIndexList& list,
                                       bool partialCompare, int32_t fieldCount,
                                       int32_t& resultState, int32_t indexIdx) {
  const TTinyIndexDef& index = indexDefs_.Items(indexIdx);
  resultState = kSearchEmpty;
  int32_t low = 0;
  int32_t high = list.Count() - 1;
  int32_t result = -1;
  while (low <= high) {
    const int32_t mid = low + (high - low) / 2;
    result = mid;
    const int32_t c = CompareKey(buffers, list.At(mid), index, partialCompare, fieldCount);
    if (c == 0) {
      resultState = kSearchFound;
      break;
    }
    if (c < 0) {
      resultState = kSearchBefore;
      high = mid - 1;
    } else {
      resultState = kSearchAfter;
      low = mid + 1;
    }
  }
  return result;
}

int32_t TTinyTableIO::SearchIndexBound(TFieldBuffers& buffers, const TIndexList& list,
                                       bool partialCompare, int32_t fieldCount,
                                       int32_t& resultState, bool firstMatch, int32_t indexIdx) {
  const TTinyIndexDef& index = indexDefs_.Items(indexIdx);
  resultState = kSearchEmpty;
  int32_t low = 0;
  int32_t high = list.Count() - 1;
  int32_t result = -1;
  bool matched = false;
  while (low <= high) {
    const int32_t mid = low + (high - low) / 2;
    const int32_t c = CompareKey(buffers, list.At(mid), index, partialCompare, fieldCount);
    if (c == 0) {
      matched = true;
      result = mid;
      resultState = kSearchFound;
      if (firstMatch)
        high = mid - 1;
      else
        low = mid + 1;
      continue;
    }
    if (!matched) {
      result = mid;
      resultState = c < 0 ? kSearchBefore : kSearchAfter;
    }
    if (c < 0)
      high = mid - 1;
    else
      low = mid + 1;
  }
  return result;
}

int32_t TTinyTableIO::GetInsertPos(TFieldBuffers& buffers, int32_t indexIdx) {
  int32_t state = kSearchEmpty;
  const int32_t result =
      SearchIndexExact(buffers, ListOfIndex(indexIdx), false, 0, state, indexIdx);
  if (state == kSearchEmpty) return 0;
  return state == kSearchBefore ? result : result + 1;
}

void TTinyTableIO::ReadRecordData(TFieldBuffers& buffers, const TIndexList& list, int32_t pos) {
  if (pos < 0 || pos >= list.Count()) DatabaseError(msg::kBadRecordPosition);
  const TRecordRef ref = list.At(pos);
  std::vector<uint8_t>& fixed = scratchFixed_;
  fixed.resize(static_cast<size_t>(recSize_));
  {
    TFileLockGuard lock(file_);
    file_.ReadAt(ref.DataOffset, fixed.data(), recSize_);
  }
  PlanRead(buffers, readPlan_);
  DecodeRecord(readPlan_, ref, fixed.data());
}

void TTinyTableIO::ReadFieldValue(TMemoryStream& dest, int32_t recIndex, int32_t fieldIdx) {
  if (recIndex < 0 || recIndex >= static_cast<int32_t>(recTabItems_.size()))
    DatabaseError(msg::kBadRecordPosition);
  const int32_t dataOffset = recTabItems_.DataOffset(static_cast<size_t>(recIndex));
  dest.Clear();
  if (IsBlobType(fieldDefs_.Items(fieldIdx).FieldType)) {
    FetchBlob(dest, dataOffset + fieldOffsets_[fieldIdx], FieldIsEncrypted(fieldIdx),
              FieldIsCompressed(fieldIdx));
    return;
  }
  std::vector<uint8_t> plain;
  ReadSlot(dataOffset, fieldIdx, plain);
  dest.WriteBuffer(plain.data(), static_cast<int64_t>(plain.size()));
  dest.SetPosition(0);
}

void TTinyTableIO::FetchBlob(TMemoryStream& dest, int32_t blobPos, bool encrypted,
                             bool compressed) {
  uint8_t raw[format::kBlobHeaderSize];
  file_.ReadAt(blobPos, raw, format::kBlobHeaderSize);
  const format::TBlobHeader header = format::TBlobHeader::DecodeFrom(raw);
  // The length comes from the file: it is bounded by what the file holds.
  if (header.DataSize < 0 || header.DataOffset < 0 ||
      int64_t{header.DataOffset} + header.DataSize > file_.FileSize())
    throw EStreamError("Stream read error");
  TMemoryStream stored;
  stored.SetSize(header.DataSize);
  if (header.DataSize > 0) file_.ReadAt(header.DataOffset, stored.Memory(), header.DataSize);
  dest.Clear();
  file_.DecodeData(stored, dest, encrypted, compressed);
  dest.SetPosition(0);
}

int32_t TTinyTableIO::FindPhysical(int32_t recIndex) const {
  const TIndexList& phys = PhysicalList();
  int32_t low = 0;
  int32_t high = phys.Count() - 1;
  while (low <= high) {
    const int32_t mid = low + (high - low) / 2;
    const int32_t r = phys.At(mid).RecIndex;
    if (r == recIndex) return mid;
    if (r < recIndex)
      low = mid + 1;
    else
      high = mid - 1;
  }
  return -1;
}

int32_t TTinyTableIO::FindInList(const TIndexList& list, int32_t recIndex) const {
  if (&list == &PhysicalList()) return FindPhysical(recIndex);
  int32_t found = -1;
  list.ForEach([&](int32_t pos, const TRecordRef& ref) {
    if (ref.RecIndex != recIndex) return true;
    found = pos;
    return false;
  });
  return found;
}

int32_t TTinyTableIO::PosToPhysical(const TIndexList& list, int32_t pos) const {
  if (pos < 0 || pos >= list.Count()) return -1;
  if (&list == &PhysicalList()) return pos;
  return FindPhysical(list.At(pos).RecIndex);
}

int32_t TTinyTableIO::IndexPosToPhysical(int32_t indexIdx, int32_t pos) const {
  if (indexIdx < 0) return PosToPhysical(PhysicalList(), pos);
  return PosToPhysical(ListOfIndex(indexIdx), pos);
}

int32_t TTinyTableIO::ConvertPos(int32_t fromIndexIdx, int32_t pos, int32_t toIndexIdx) const {
  const TIndexList& from = fromIndexIdx < 0 ? PhysicalList() : ListOfIndex(fromIndexIdx);
  const TIndexList& to = toIndexIdx < 0 ? PhysicalList() : ListOfIndex(toIndexIdx);
  return ConvertPosToList(from, pos, to);
}

int32_t TTinyTableIO::ConvertPosToList(const TIndexList& list, int32_t pos,
                                       const TIndexList& target) const {
  if (pos < 0 || pos >= list.Count()) return -1;
  if (&list == &target) return pos;
  return FindInList(target, list.At(pos).RecIndex);
}

bool TTinyTableIO::FieldIsEncrypted(int32_t fieldIdx) {
  return file_.Encrypted() && fieldDefs_.Items(fieldIdx).DataProcessMode == 0;
}

bool TTinyTableIO::FieldIsCompressed(int32_t fieldIdx) {
  const TTinyFieldDef& def = fieldDefs_.Items(fieldIdx);
  return file_.BlobsCompressed() && IsBlobType(def.FieldType) && def.DataProcessMode == 0;
}

}  // namespace engine
