// Table I/O: appending, rewriting and deleting records, with the unique checks,
// the auto-increment field and the upkeep of the record table and index chains.
#include <algorithm>
#include <cstring>

#include "engine/DatabaseError.h"
#include "engine/EngineMessages.h"
#include "engine/TinyTableIO.h"
#include "kit/Hash_CheckSum.h"

namespace engine {

namespace {

uint32_t Crc32(const TMemoryStream& s) {
  return kit::Crc32(s.Memory(), s.Bytes().size());
}

// Copies a value into a slot-sized buffer, zero-padding a shorter source.
void CopyIntoSlot(const TFieldBufferItem& item, std::vector<uint8_t>& slot, int32_t size) {
  slot.assign(static_cast<size_t>(size), 0);
  if (item.Buffer)
    std::memcpy(slot.data(), item.Buffer, static_cast<size_t>(std::clamp(item.FieldSize, 0, size)));
}

// Clears every byte after a text's terminator; a text filling the whole slot
// gets its last byte as terminator.
void PadText(uint8_t* text, int32_t size) {
  if (size <= 0) return;
  const size_t len = strnlen(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
  if (len >= static_cast<size_t>(size))
    text[size - 1] = 0;
  else
    std::memset(text + len, 0, static_cast<size_t>(size) - len);
}

// Sets a flag for a scope and gives it back its value at the end.
class TFlagScope {
 public:
  TFlagScope(bool& flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
  ~TFlagScope() { flag_ = saved_; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

}  // namespace

void TTinyTableIO::CheckFileRoom(int64_t bytes) {
  if (file_.FileSize() + bytes > format::kMaxFileSize) DatabaseError(msg::kFileSizeLimit);
}

std::string TTinyTableIO::KeyText(TFieldBuffers& buffers, const TTinyIndexDef& index) const {
  std::string text;
  for (size_t k = 0; k < index.FieldIdxes.size(); ++k) {
    if (k > 0) text += ",";
    text += buffers.Items(index.FieldIdxes[k]).AsText();
  }
  return text;
}

void TTinyTableIO::CheckUnique(TFieldBuffers& buffers, int32_t ownRecIndex) {
  for (int32_t i = 0; i < indexDefs_.Count(); ++i) {
    const TTinyIndexDef& index = indexDefs_.Items(i);
    if (!(index.Options & (tiPrimary | tiUnique))) continue;
    const TIndexList& list = ListOfIndex(i);
    int32_t state = kSearchEmpty;
    int32_t pos = SearchIndexBound(buffers, list, false, 0, state, true, i);
    if (state != kSearchFound) continue;
    // Every record with an equal key other than the one being rewritten clashes.
    for (; pos < list.Count(); ++pos) {
      const TRecordRef ref = list.At(pos);
      if (CompareKey(buffers, ref, index, false, 0) != 0) break;
      if (ref.RecIndex != ownRecIndex)
        DatabaseErrorFmt(msg::kUniqueViolation, KeyText(buffers, index));
    }
  }
}

void TTinyTableIO::CheckUniqueOnAppend(TFieldBuffers& buffers) {
  CheckUnique(buffers, -1);
}

void TTinyTableIO::CheckUniqueOnModify(TFieldBuffers& buffers, int32_t physPos) {
  if (physPos < 0 || physPos >= PhysicalList().Count()) DatabaseError(msg::kBadRecordPosition);
  CheckUnique(buffers, PhysicalList().At(physPos).RecIndex);
}

void TTinyTableIO::WriteInt32Field(int32_t offsetInHeader, int32_t value) {
  uint8_t raw[4];
  format::EncodeInt32(raw, value);
  const int32_t at = file_.TableHeaderOffset(tableIdx_);
  file_.WriteAt(int64_t{at} + offsetInHeader, raw, 4);
  if (at == headerOffset_ && headerOnFile_.size() == format::kTableHeaderSize)
    std::memcpy(headerOnFile_.data() + offsetInHeader, raw, 4);
  else
    headerOnFile_.clear();
}

void TTinyTableIO::WriteWholeHeader() {
  std::vector<uint8_t> raw(format::kTableHeaderSize);
  header_.EncodeTo(raw.data());
  const int32_t at = file_.TableHeaderOffset(tableIdx_);
  file_.WriteAt(at, raw.data(), format::kTableHeaderSize);
  if (at == headerOffset_)
    headerOnFile_ = raw;
  else
    headerOnFile_.clear();
}

int64_t TTinyTableIO::IndexEntryPos(int32_t indexIdx, int32_t recIndex) const {
  const TIntegerAry& blocks = idxTabBlockOffsets_.at(indexIdx);
  const size_t block = static_cast<size_t>(recIndex / format::kEntriesPerBlock);
  if (recIndex < 0 || block >= blocks.size()) DatabaseErrorFmt(msg::kDamaged, tableName_);
  return format::IndexTabEntryPos(blocks[block], recIndex);
}

format::TIndexTabItem TTinyTableIO::ReadIndexEntry(int32_t indexIdx, int32_t recIndex) {
  uint8_t raw[format::kIndexTabEntrySize];
  file_.ReadAt(IndexEntryPos(indexIdx, recIndex), raw, format::kIndexTabEntrySize);
  format::TIndexTabItem item = format::DecodeIndexTabItem(raw);
  item.RecIndex = recIndex;
  return item;
}

void TTinyTableIO::WriteIndexEntry(int32_t indexIdx, const format::TIndexTabItem& item) {
  uint8_t raw[format::kIndexTabEntrySize];
  format::EncodeIndexTabItem(raw, item);
  file_.WriteAt(IndexEntryPos(indexIdx, item.RecIndex), raw, format::kIndexTabEntrySize);
}

void TTinyTableIO::EncodeBlob(TFieldBufferItem& item, int32_t fieldIdx, TMemoryStream& plain,
                              TMemoryStream& encoded) {
  plain.Clear();
  if (TOptimBlobStream* stream = item.BlobStream()) plain.CopyFrom(*stream, 0);
  encoded.Clear();
  file_.EncodeData(plain, encoded, FieldIsEncrypted(fieldIdx), FieldIsCompressed(fieldIdx));
}

void TTinyTableIO::WriteBlob(TMemoryStream& plain, TMemoryStream& encoded, int64_t offset,
                             int32_t fieldIdx) {
  const int32_t length = static_cast<int32_t>(encoded.Size());
  const int32_t filler = format::kBlobAreaUnit - length % format::kBlobAreaUnit;
  if (!file_.VerifyAfterWrite()) {
    std::vector<uint8_t> area(static_cast<size_t>(length + filler), 0);
    if (length > 0) std::memcpy(area.data(), encoded.Memory(), static_cast<size_t>(length));
    file_.WriteAt(offset, area.data(), length + filler);
    return;
  }
  const uint32_t expected = Crc32(plain);
  bool verified = false;
  for (int attempt = 0; attempt < kVerifyAttempts && !verified; ++attempt) {
    if (attempt > 0) {
      encoded.Clear();
      file_.EncodeData(plain, encoded, FieldIsEncrypted(fieldIdx), FieldIsCompressed(fieldIdx));
      if (encoded.Size() != length) continue;  // the area was sized for the first encoding
    }
    if (length > 0) file_.WriteAt(offset, encoded.Memory(), length);
    TMemoryStream back;
    back.SetSize(length);
    if (length > 0) file_.ReadAt(offset, back.Memory(), length);
    TMemoryStream decoded;
    try {
      file_.DecodeData(back, decoded, FieldIsEncrypted(fieldIdx), FieldIsCompressed(fieldIdx));
    } catch (...) {
      // Only the checksums decide; a broken read-back simply does not match.
    }
    verified = Crc32(decoded) == expected;
  }
  if (!verified) throw EStreamError("Stream write error");
  const std::vector<uint8_t> zeros(static_cast<size_t>(filler), 0);
  file_.WriteAt(offset + length, zeros.data(), filler);
}

void TTinyTableIO::RefreshAfterFailure() {
  stale_ = true;
  freshKeys_ = false;
  try {
    Refresh();
  } catch (...) {
  }
}

bool TTinyTableIO::DeletedOnFile(int32_t recIndex) {
  const size_t block = static_cast<size_t>(recIndex / format::kEntriesPerBlock);
  if (recIndex < 0 || block >= recTabBlockOffsets_.size()) throw TStaleState{};
  uint8_t entry[format::kRecordTabEntrySize];
  file_.ReadAt(format::RecordTabEntryPos(recTabBlockOffsets_[block], recIndex), entry,
               format::kRecordTabEntrySize);
  return format::DecodeRecordTabItem(entry).DeleteFlag;
}

int32_t TTinyTableIO::CheckChainNeighbours(int32_t indexIdx, int32_t prevRec, int32_t expectedNext,
                                           int32_t skipRec) {
  const int32_t known = static_cast<int32_t>(recTabItems_.size());
  if (prevRec >= 0 && DeletedOnFile(prevRec)) throw TStaleState{};
  const int32_t link = prevRec >= 0 ? ReadIndexEntry(indexIdx, prevRec).Next
                                    : header_.IndexHeader[indexIdx].StartIndex;
  int32_t cur = link;
  for (int32_t steps = 0; steps <= known && cur >= 0 && cur < known; ++steps) {
    if (cur != skipRec && !DeletedOnFile(cur)) break;
    cur = ReadIndexEntry(indexIdx, cur).Next;
  }
  if (cur < 0 || cur >= known) cur = -1;
  if (cur != expectedNext) throw TStaleState{};
  return link;
}

int32_t TTinyTableIO::PlaceForWrite(TFieldBuffers& buffers, int32_t indexIdx, int32_t skipRec) {
  const TIndexList& list = ListOfIndex(indexIdx);
  const int32_t p = GetInsertPos(buffers, indexIdx);
  CheckChainNeighbours(indexIdx, p > 0 ? list.At(p - 1).RecIndex : -1,
                       p < list.Count() ? list.At(p).RecIndex : -1, skipRec);
  // The search puts a key after an equal one it lands on: with the chain on
  // file ordered and checked around p, an equal key can only stand at p - 1.
  const TTinyIndexDef& index = indexDefs_.Items(indexIdx);
  if ((index.Options & (tiPrimary | tiUnique)) && p > 0 &&
      CompareKey(buffers, list.At(p - 1), index, false, 0) == 0)
    DatabaseErrorFmt(msg::kUniqueViolation, KeyText(buffers, index));
  return p;
}

int32_t TTinyTableIO::PlaceForAppend(TFieldBuffers& buffers, int32_t indexIdx, int32_t& link) {
  const TIndexList& list = ListOfIndex(indexIdx);
  // The search goes by the keys as this process last saw them, which a
  // rewrite by another writer may have changed since. What decides is checked
  // against the file: its chain is in key order, so the place is right when
  // the records before and after it are neighbours in that chain and their
  // keys as the file holds them now are not above and not below the key.
  int32_t p;
  {
    TFlagScope cached(freshKeys_, false);
    p = GetInsertPos(buffers, indexIdx);
  }
  const int32_t prevRec = p > 0 ? list.At(p - 1).RecIndex : -1;
  const int32_t nextRec = p < list.Count() ? list.At(p).RecIndex : -1;
  const int32_t prevLink = CheckChainNeighbours(indexIdx, prevRec, nextRec, -1);
  TFlagScope fresh(freshKeys_, true);
  const TTinyIndexDef& index = indexDefs_.Items(indexIdx);
  const int32_t afterPrev = prevRec >= 0 ? CompareKey(buffers, list.At(p - 1), index, false, 0) : 1;
  const int32_t beforeNext = nextRec >= 0 ? CompareKey(buffers, list.At(p), index, false, 0) : -1;
  // Both neighbours are live on file: an equal key there is a clash.
  if ((index.Options & (tiPrimary | tiUnique)) && (afterPrev == 0 || beforeNext == 0))
    DatabaseErrorFmt(msg::kUniqueViolation, KeyText(buffers, index));
  if (afterPrev < 0 || beforeNext > 0) throw TStaleState{};
  link = prevLink;
  return p;
}

void TTinyTableIO::WithCurrentLists(const std::function<void()>& plan) {
  for (int attempt = 0;; ++attempt) {
    freshKeys_ = true;
    try {
      plan();
      freshKeys_ = false;
      return;
    } catch (const TStaleState&) {
      freshKeys_ = false;
      // Lists just loaded match the file: a second mismatch is damage.
      if (attempt >= 1) DatabaseErrorFmt(msg::kDamaged, tableName_);
      LoadLists();
      if (needsRecovery_) Recover();
    } catch (...) {
      freshKeys_ = false;
      throw;
    }
  }
}

void TTinyTableIO::Recover() {
  needsRecovery_ = false;
  stale_ = true;
  for (int32_t r : rolledBack_)
    if (!DeletedOnFile(r)) MarkDeleted(r);
  rolledBack_.clear();
  const int32_t known = static_cast<int32_t>(recTabItems_.size());
  const size_t blocksNeeded =
      static_cast<size_t>((known + format::kEntriesPerBlock - 1) / format::kEntriesPerBlock);
  freshKeys_ = true;
  std::vector<std::vector<uint8_t>> stored(static_cast<size_t>(fieldDefs_.Count()));
  for (int32_t i = 0; i < indexDefs_.Count(); ++i) {
    if (header_.IndexHeader[i].IndexOffset == 0 || idxTabBlockOffsets_[i].size() < blocksNeeded)
      continue;
    // Which records the chain on file reaches, deleted ones included.
    std::vector<int32_t> next(static_cast<size_t>(known), -1);
    std::vector<uint8_t> block(format::kIndexTabBlockSize);
    for (size_t k = 0; k < blocksNeeded; ++k) {
      const int32_t count = std::min<int32_t>(
          format::kEntriesPerBlock, known - static_cast<int32_t>(k) * format::kEntriesPerBlock);
      file_.ReadAt(idxTabBlockOffsets_[i][k], block.data(), 4 + count * format::kIndexTabEntrySize);
      for (int32_t e = 0; e < count; ++e)
        next[k * format::kEntriesPerBlock + e] =
            format::DecodeIndexTabItem(block.data() + 4 + e * format::kIndexTabEntrySize).Next;
    }
    std::vector<bool> reached(static_cast<size_t>(known), false);
    for (int32_t cur = header_.IndexHeader[i].StartIndex, steps = 0;
         cur >= 0 && cur < known && !reached[cur] && steps < known; ++steps) {
      reached[cur] = true;
      cur = next[cur];
    }
    TIndexList& list = indexLists_[i + 1];
    for (int32_t r = 0; r < known; ++r) {
      if (reached[r]) continue;
      // Nothing points at r, so its own link is free to set before the one
      // that makes it reachable. A deleted record goes to the head (readers
      // skip it); a live one to its stored key's place.
      format::TIndexHeader& ih = header_.IndexHeader[i];
      int32_t p = 0;
      const TRecordRef ref{recTabItems_.DataOffset(static_cast<size_t>(r)), r};
      const bool live = !recTabItems_.Deleted(static_cast<size_t>(r));
      if (live) {
        TFieldBuffers key;
        for (int32_t f = 0; f < fieldDefs_.Count(); ++f) {
          ReadSlot(ref.DataOffset, f, stored[f]);
          key.Add(stored[f].data(), fieldDefs_.Items(f).FieldType, SlotSize(f));
        }
        p = GetInsertPos(key, i);
      }
      if (p == 0) {
        WriteIndexEntry(i, format::TIndexTabItem{r, ih.StartIndex});
        ih.StartIndex = r;
        WriteWholeHeader();
      } else {
        format::TIndexTabItem pred = ReadIndexEntry(i, list.At(p - 1).RecIndex);
        WriteIndexEntry(i, format::TIndexTabItem{r, pred.Next});
        pred.Next = r;
        WriteIndexEntry(i, pred);
      }
      if (live) list.Insert(p, ref);
    }
  }
  freshKeys_ = false;
  stale_ = false;
}

void TTinyTableIO::AppendRecordData(TFieldBuffers& buffers, bool flushNow,
                                    const TOnAppend& onAppend) {
  if (buffers.Count() < fieldDefs_.Count()) DatabaseError(msg::kBuffersDoNotFit);
  TFileLockGuard lock(file_);
  try {
    Refresh(true);
    if (needsRecovery_) Recover();
  } catch (...) {
    RefreshAfterFailure();
    throw;
  }
  for (int32_t f = 0; f < fieldDefs_.Count(); ++f) {
    TFieldBufferItem& item = buffers.Items(f);
    if (IsStringType(fieldDefs_.Items(f).FieldType) && item.Buffer)
      PadText(static_cast<uint8_t*>(item.Buffer), std::min(item.FieldSize, SlotSize(f)));
  }
  // The auto-increment value is part of the primary key, so it is settled
  // before the places are found; a refused append gives it back.
  void* autoInc = nullptr;
  if (autoIncFieldIdx_ >= 0) {
    TFieldBufferItem& item = buffers.Items(autoIncFieldIdx_);
    if (item.Buffer && item.FieldSize >= 4) autoInc = item.Buffer;
  }
  int32_t valueBefore = 0;
  if (autoInc) std::memcpy(&valueBefore, autoInc, 4);
  auto settleAutoInc = [&] {
    if (!autoInc) return;
    std::memcpy(autoInc, &valueBefore, 4);
    if (valueBefore == 0) {
      if (header_.AutoIncCounter == INT32_MAX) DatabaseError(msg::kAutoIncExhausted);
      const int32_t value = header_.AutoIncCounter + 1;
      std::memcpy(autoInc, &value, 4);
    }
  };
  std::vector<int32_t> places;
  std::vector<int32_t> links;
  try {
    WithCurrentLists([&] {
      settleAutoInc();
      places.assign(static_cast<size_t>(indexDefs_.Count()), 0);
      links.assign(static_cast<size_t>(indexDefs_.Count()), -1);
      for (int32_t i = 0; i < indexDefs_.Count(); ++i)
        places[i] = PlaceForAppend(buffers, i, links[i]);
    });
  } catch (...) {
    if (autoInc) std::memcpy(autoInc, &valueBefore, 4);
    throw;
  }
  try {
    AppendRecordLocked(buffers, places, links, onAppend);
  } catch (...) {
    // Nothing is counted before its fixed part, blobs and entries are in the
    // file; what a failure leaves after that the next write completes.
    RefreshAfterFailure();
    throw;
  }
  if (flushNow) file_.Flush();
}

// Writes in an order that a writer killed at any point leaves either nothing
// visible (everything before the record total lies past the old end of the
// file or in entries no reader looks at yet) or a counted record whose data is
// whole and which only some chains reach (Recover links it into the rest).
void TTinyTableIO::AppendRecordLocked(TFieldBuffers& buffers, const std::vector<int32_t>& places,
                                      const std::vector<int32_t>& links,
                                      const TOnAppend& onAppend) {
  const int32_t n = header_.RecordTotal;
  const int32_t fieldCount = fieldDefs_.Count();
  const int32_t indexCount = indexDefs_.Count();
  const bool newBlock = n % format::kEntriesPerBlock == 0;
  const size_t blocksNeeded =
      static_cast<size_t>((n + format::kEntriesPerBlock - 1) / format::kEntriesPerBlock);
  if (recTabBlockOffsets_.size() != blocksNeeded || recTabItems_.size() != static_cast<size_t>(n))
    DatabaseErrorFmt(msg::kDamaged, tableName_);
  for (int32_t i = 0; i < indexCount; ++i)
    if (idxTabBlockOffsets_[i].size() != blocksNeeded) DatabaseErrorFmt(msg::kDamaged, tableName_);

  const int32_t counterOnFile = header_.AutoIncCounter;
  if (autoIncFieldIdx_ >= 0) {
    const TFieldBufferItem& item = buffers.Items(autoIncFieldIdx_);
    if (item.Buffer && item.FieldSize >= 4) {
      int32_t value;
      std::memcpy(&value, item.Buffer, 4);
      if (value > header_.AutoIncCounter) header_.AutoIncCounter = value;
    }
  }

  // Blobs are encoded before the first write, so that a coding error leaves
  // the file untouched and the space needed is known.
  bool hasBlobs = false;
  for (int32_t f = 0; f < fieldCount && !hasBlobs; ++f)
    hasBlobs = IsBlobType(fieldDefs_.Items(f).FieldType);
  const size_t blobSlots = hasBlobs ? static_cast<size_t>(fieldCount) : 0;
  std::vector<TMemoryStream> plain(blobSlots);
  std::vector<TMemoryStream> encoded(blobSlots);
  int64_t need = recSize_;
  if (newBlock)
    need += format::kRecordTabBlockSize + int64_t{format::kIndexTabBlockSize} * indexCount;
  for (int32_t f = 0; f < fieldCount; ++f) {
    if (!IsBlobType(fieldDefs_.Items(f).FieldType)) continue;
    EncodeBlob(buffers.Items(f), f, plain[f], encoded[f]);
    need += format::BlobAreaSize(static_cast<int32_t>(encoded[f].Size()));
  }
  const int64_t fileSize = file_.FileSize();
  if (fileSize + need > format::kMaxFileSize) DatabaseError(msg::kFileSizeLimit);

  // Where everything goes: the record-table block (every 1024th record), the
  // fixed part, its blob areas in field order, then the index-table blocks.
  const int32_t recBlock = newBlock ? static_cast<int32_t>(fileSize) : -1;
  const int32_t dataOffset =
      static_cast<int32_t>(newBlock ? fileSize + format::kRecordTabBlockSize : fileSize);
  std::vector<uint8_t>& fixed = scratchAppend_;
  fixed.assign(static_cast<size_t>(recSize_), 0);
  int64_t end = int64_t{dataOffset} + recSize_;
  std::vector<int64_t> blobAt(blobSlots, 0);
  std::vector<uint8_t>& slot = scratchSlot_;
  // Each value goes into its place in the fixed part (zero-padded there) and
  // all slots are encoded in place in one call, which enciphers several slots
  // side by side.
  std::vector<TSlotCoding>& slots = scratchSlots_;
  slots.clear();
  for (int32_t f = 0; f < fieldCount; ++f) {
    uint8_t* place = fixed.data() + fieldOffsets_[f];
    if (IsBlobType(fieldDefs_.Items(f).FieldType)) {
      const int32_t length = static_cast<int32_t>(encoded[f].Size());
      const format::TBlobHeader blob{static_cast<int32_t>(end), length,
                                     format::BlobAreaSize(length)};
      blob.EncodeTo(place);
      blobAt[f] = end;
      end += blob.AreaSize;
      continue;
    }
    const int32_t size = SlotSize(f);
    const TFieldBufferItem& item = buffers.Items(f);
    if (item.Buffer)
      std::memcpy(place, item.Buffer, static_cast<size_t>(std::clamp(item.FieldSize, 0, size)));
    slots.push_back(TSlotCoding{place, place, size, FieldIsEncrypted(f)});
  }
  file_.EncodeFields(slots.data(), static_cast<int32_t>(slots.size()));

  stale_ = true;
  file_.WriteAt(dataOffset, fixed.data(), recSize_);
  for (int32_t f = 0; f < fieldCount; ++f)
    if (IsBlobType(fieldDefs_.Items(f).FieldType)) WriteBlob(plain[f], encoded[f], blobAt[f], f);

  if (newBlock) {
    std::vector<uint8_t> block(format::kRecordTabBlockSize, 0);
    format::EncodeRecordTabItem(block.data() + 4, format::TRecordTabItem{dataOffset, false});
    file_.WriteAt(recBlock, block.data(), format::kRecordTabBlockSize);
    if (n > 0) {
      uint8_t link[4];
      format::EncodeInt32(link, recBlock);
      file_.WriteAt(recTabBlockOffsets_.back(), link, 4);
    }
  } else {
    uint8_t entry[format::kRecordTabEntrySize];
    format::EncodeRecordTabItem(entry, format::TRecordTabItem{dataOffset, false});
    file_.WriteAt(format::RecordTabEntryPos(recTabBlockOffsets_.back(), n), entry,
                  format::kRecordTabEntrySize);
  }

  // Entry n of every index, with the link it will take over from its
  // predecessor (or the head), before anything points at it.
  std::vector<int32_t> newIdxBlock(static_cast<size_t>(indexCount), -1);
  for (int32_t i = 0; i < indexCount; ++i) {
    const int32_t next = n > 0 ? links[i] : -1;
    if (newBlock) {
      newIdxBlock[i] = static_cast<int32_t>(end);
      std::vector<uint8_t> block(format::kIndexTabBlockSize, 0);
      format::EncodeIndexTabItem(block.data() + 4, format::TIndexTabItem{n, next});
      file_.WriteAt(end, block.data(), format::kIndexTabBlockSize);
      end += format::kIndexTabBlockSize;
      if (n > 0) {
        uint8_t link[4];
        format::EncodeInt32(link, newIdxBlock[i]);
        file_.WriteAt(idxTabBlockOffsets_[i].back(), link, 4);
      }
    } else {
      WriteIndexEntry(i, format::TIndexTabItem{n, next});
    }
  }

  // A raised counter only skips a number if nothing follows; with no record
  // yet, the offsets of the first blocks are not read while the total is 0.
  if (header_.AutoIncCounter != counterOnFile)
    WriteInt32Field(format::kThAutoIncCounter, header_.AutoIncCounter);
  if (n == 0) {
    header_.RecTabOffset = recBlock;
    for (int32_t i = 0; i < indexCount; ++i) {
      header_.IndexHeader[i].IndexOffset = newIdxBlock[i];
      header_.IndexHeader[i].StartIndex = 0;
    }
    WriteWholeHeader();
  }
  // The commit: the record total.
  header_.RecordTotal = n + 1;
  WriteInt32Field(format::kThRecordTotal, header_.RecordTotal);
  recTabItems_.push_back(format::TRecordTabItem{dataOffset, false});
  if (newBlock) recTabBlockOffsets_.push_back(recBlock);
  for (int32_t i = 0; i < indexCount; ++i)
    if (newBlock) idxTabBlockOffsets_[i].push_back(newIdxBlock[i]);

  // Then the heads and links that put the record behind its predecessors.
  bool headMoved = false;
  for (int32_t i = 0; i < indexCount; ++i)
    if (n > 0 && places[i] == 0) {
      header_.IndexHeader[i].StartIndex = n;
      headMoved = true;
    }
  if (headMoved) WriteWholeHeader();
  for (int32_t i = 0; i < indexCount; ++i) {
    if (n == 0 || places[i] == 0) continue;
    WriteIndexEntry(i, format::TIndexTabItem{ListOfIndex(i).At(places[i] - 1).RecIndex, n});
  }

  ResizeKeyCache(n + 1);
  for (int32_t f = 0; f < fieldCount; ++f) {
    // Only index fields are cached.
    if (IsBlobType(fieldDefs_.Items(f).FieldType) ||
        keyCache_[static_cast<size_t>(f)].slotSize == 0)
      continue;
    CopyIntoSlot(buffers.Items(f), slot, SlotSize(f));
    CacheKeySlot(n, f, slot.data());
  }
  const TRecordRef ref{dataOffset, n};
  indexLists_[0].PushBack(ref);
  if (onAppend) onAppend(-1, -1, ref);
  for (int32_t i = 0; i < indexCount; ++i) {
    if (onAppend) onAppend(i, places[i], ref);
    indexLists_[i + 1].Insert(places[i], ref);
  }
  stale_ = false;
}

void TTinyTableIO::MarkDeleted(int32_t recIndex) {
  const size_t block = static_cast<size_t>(recIndex / format::kEntriesPerBlock);
  if (block >= recTabBlockOffsets_.size()) DatabaseErrorFmt(msg::kDamaged, tableName_);
  const int64_t entryPos = format::RecordTabEntryPos(recTabBlockOffsets_[block], recIndex);
  uint8_t entry[format::kRecordTabEntrySize];
  file_.ReadAt(entryPos, entry, format::kRecordTabEntrySize);
  entry[4] = 1;
  file_.WriteAt(entryPos, entry, format::kRecordTabEntrySize);
  if (static_cast<size_t>(recIndex) < recTabItems_.size())
    recTabItems_.MarkDeleted(static_cast<size_t>(recIndex));
}

void TTinyTableIO::ModifyRecordData(TFieldBuffers& buffers, int32_t physPos, const TOnMove& onMove,
                                    bool flushNow) {
  if (buffers.Count() < fieldDefs_.Count()) DatabaseError(msg::kBuffersDoNotFit);
  if (physPos < 0 || physPos >= PhysicalList().Count()) DatabaseError(msg::kBadRecordPosition);
  const int32_t recIndex = PhysicalList().At(physPos).RecIndex;
  TFileLockGuard lock(file_);
  try {
    Refresh();
    if (needsRecovery_) Recover();
  } catch (...) {
    RefreshAfterFailure();
    throw;
  }
  try {
    ModifyRecordLocked(buffers, recIndex, onMove);
  } catch (const EDatabaseError&) {
    if (!stale_) throw;  // refused before anything was written
    RefreshAfterFailure();
    throw;
  } catch (...) {
    RefreshAfterFailure();
    throw;
  }
  if (flushNow) file_.Flush();
}

// A record keeps its place on file; a key change moves it in each chain by an
// unlink before and a link after the fixed part is rewritten, so that at any
// point the chains that reach the record are in the order of its stored key,
// and one that does not is mended by Recover from that key.
void TTinyTableIO::ModifyRecordLocked(TFieldBuffers& buffers, int32_t recIndex,
                                      const TOnMove& onMove) {
  const int32_t fieldCount = fieldDefs_.Count();
  const int32_t indexCount = indexDefs_.Count();

  std::vector<uint8_t> fixed(static_cast<size_t>(recSize_));
  std::vector<std::vector<uint8_t>> stored(static_cast<size_t>(fieldCount));
  TFieldBuffers effective;
  TRecordRef ref{};
  std::vector<int32_t> oldPos(static_cast<size_t>(indexCount));
  std::vector<int32_t> newPos(static_cast<size_t>(indexCount));
  WithCurrentLists([&] {
    const int32_t physPos = FindPhysical(recIndex);
    if (physPos < 0) DatabaseError(msg::kBadRecordPosition);
    if (DeletedOnFile(recIndex)) throw TStaleState{};
    ref = PhysicalList().At(physPos);
    file_.ReadAt(ref.DataOffset, fixed.data(), recSize_);
    // The key of the rewritten record: the new value of each active field,
    // the stored one of every other field.
    effective.Clear();
    for (int32_t f = 0; f < fieldCount; ++f) {
      TFieldBufferItem& item = buffers.Items(f);
      const int32_t type = fieldDefs_.Items(f).FieldType;
      // An auto-increment field given 0 keeps its stored value.
      bool keepsStored = !item.Active;
      if (f == autoIncFieldIdx_ && item.Active) {
        int32_t value = 0;
        if (item.Buffer && item.FieldSize >= 4) std::memcpy(&value, item.Buffer, 4);
        keepsStored = value == 0;
      }
      if (!keepsStored || IsBlobType(type)) {
        TFieldBufferItem& e = effective.Add(nullptr, type, item.FieldSize);
        e.Buffer = item.Buffer;
        continue;
      }
      const int32_t size = SlotSize(f);
      stored[f].resize(static_cast<size_t>(size));
      file_.DecodeField(fixed.data() + fieldOffsets_[f], stored[f].data(), FieldIsEncrypted(f),
                        size);
      effective.Add(stored[f].data(), type, size);
    }
    for (int32_t i = 0; i < indexCount; ++i) {
      TIndexList& list = indexLists_[i + 1];
      const int32_t old = FindInList(list, recIndex);
      oldPos[i] = old;
      newPos[i] = old;
      if (old < 0) continue;
      CheckChainNeighbours(i, old > 0 ? list.At(old - 1).RecIndex : -1, recIndex, -1);
      list.Erase(old);
      int32_t p;
      try {
        p = PlaceForWrite(effective, i, recIndex);
      } catch (...) {
        list.Insert(old, ref);
        throw;
      }
      list.Insert(old, ref);
      newPos[i] = p;
    }
  });

  std::vector<TMemoryStream> plain(static_cast<size_t>(fieldCount));
  std::vector<TMemoryStream> encoded(static_cast<size_t>(fieldCount));
  int64_t need = 0;
  for (int32_t f = 0; f < fieldCount; ++f) {
    if (!buffers.Items(f).Active || !IsBlobType(fieldDefs_.Items(f).FieldType)) continue;
    EncodeBlob(buffers.Items(f), f, plain[f], encoded[f]);
    need += format::BlobAreaSize(static_cast<int32_t>(encoded[f].Size()));
  }
  CheckFileRoom(need);

  stale_ = true;
  std::vector<uint8_t> slot;
  bool counterRaised = false;
  for (int32_t f = 0; f < fieldCount; ++f) {
    TFieldBufferItem& item = buffers.Items(f);
    if (!item.Active) continue;
    const int32_t type = fieldDefs_.Items(f).FieldType;
    uint8_t* place = fixed.data() + fieldOffsets_[f];
    if (IsBlobType(type)) {
      const int32_t length = static_cast<int32_t>(encoded[f].Size());
      const format::TBlobHeader old = format::TBlobHeader::DecodeFrom(place);
      const int64_t fileSize = file_.FileSize();
      const bool hasArea = old.DataOffset >= format::kHeadSize && old.AreaSize > 0;
      format::TBlobHeader blob{static_cast<int32_t>(fileSize), length,
                               format::BlobAreaSize(length)};
      if (hasArea && old.AreaSize > length) {
        blob.DataOffset = old.DataOffset;
        blob.AreaSize = old.AreaSize;
      } else if (hasArea && int64_t{old.DataOffset} + old.AreaSize == fileSize) {
        blob.DataOffset = old.DataOffset;
      }
      WriteBlob(plain[f], encoded[f], blob.DataOffset, f);
      blob.EncodeTo(place);
      continue;
    }
    const int32_t size = SlotSize(f);
    CopyIntoSlot(item, slot, size);
    if (type == ftAutoInc) {
      int32_t value;
      std::memcpy(&value, slot.data(), 4);
      if (value == 0) continue;
      file_.EncodeField(slot.data(), place, FieldIsEncrypted(f), size);
      if (value > header_.AutoIncCounter) {
        header_.AutoIncCounter = value;
        counterRaised = true;
      }
      continue;
    }
    // Text keeps the layout's zero padding after its terminator.
    if (IsStringType(type)) PadText(slot.data(), size);
    file_.EncodeField(slot.data(), place, FieldIsEncrypted(f), size);
  }

  // Out of every chain it moves in ...
  for (int32_t i = 0; i < indexCount; ++i) {
    const int32_t old = oldPos[i];
    const int32_t moved = old < newPos[i] ? newPos[i] + 1 : newPos[i];
    if (old < 0 || moved == old) continue;
    format::TIndexHeader& ih = header_.IndexHeader[i];
    const format::TIndexTabItem rec = ReadIndexEntry(i, recIndex);
    if (ih.StartIndex == recIndex) {
      ih.StartIndex = rec.Next;
      WriteWholeHeader();
      continue;
    }
    // The record that points at it on disk: the live predecessor or a deleted
    // record between the two (checked above).
    const int32_t total = static_cast<int32_t>(recTabItems_.size());
    format::TIndexTabItem e =
        ReadIndexEntry(i, old == 0 ? ih.StartIndex : ListOfIndex(i).At(old - 1).RecIndex);
    for (int32_t steps = 0; e.Next != recIndex && e.Next >= 0 && e.Next < total && steps < total;
         ++steps)
      e = ReadIndexEntry(i, e.Next);
    if (e.Next != recIndex) DatabaseErrorFmt(msg::kDamaged, tableName_);
    e.Next = rec.Next;
    WriteIndexEntry(i, e);
  }
  // ... the new values ...
  file_.WriteAt(ref.DataOffset, fixed.data(), recSize_);
  if (counterRaised) WriteInt32Field(format::kThAutoIncCounter, header_.AutoIncCounter);
  for (int32_t f = 0; f < fieldCount; ++f) CacheKeySlot(ref.RecIndex, f, nullptr);
  // ... and into each chain at the new place.
  for (int32_t i = 0; i < indexCount; ++i) {
    const int32_t old = oldPos[i];
    if (old < 0) continue;
    TIndexList& list = indexLists_[i + 1];
    const int32_t p = newPos[i];
    const int32_t moved = old < p ? p + 1 : p;
    list.Erase(old);
    if (moved != old) {
      if (onMove) onMove(i, old, moved);
      format::TIndexHeader& ih = header_.IndexHeader[i];
      format::TIndexTabItem rec{recIndex, -1};
      if (p == 0) {
        rec.Next = ih.StartIndex;
        WriteIndexEntry(i, rec);
        ih.StartIndex = recIndex;
        WriteWholeHeader();
      } else {
        format::TIndexTabItem pred = ReadIndexEntry(i, list.At(p - 1).RecIndex);
        rec.Next = pred.Next;
        WriteIndexEntry(i, rec);
        pred.Next = recIndex;
        WriteIndexEntry(i, pred);
      }
    }
    list.Insert(p, ref);
  }
  stale_ = false;
}

void TTinyTableIO::DeleteRecordData(int32_t physPos, bool flushNow) {
  if (physPos < 0 || physPos >= PhysicalList().Count()) DatabaseError(msg::kBadRecordPosition);
  const int32_t recIndex = PhysicalList().At(physPos).RecIndex;
  TFileLockGuard lock(file_);
  try {
    Refresh();
    if (needsRecovery_) Recover();
    MarkDeleted(recIndex);
    for (int32_t i = 0; i < indexDefs_.Count(); ++i) {
      const int32_t p = FindInList(ListOfIndex(i), recIndex);
      if (p >= 0) indexLists_[i + 1].Erase(p);
    }
    const int32_t p = FindPhysical(recIndex);
    if (p >= 0) indexLists_[0].Erase(p);
  } catch (...) {
    RefreshAfterFailure();
    throw;
  }
  if (flushNow) file_.Flush();
}

}  // namespace engine
