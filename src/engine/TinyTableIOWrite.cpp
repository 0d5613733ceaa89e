// Table I/O: appending, rewriting and deleting records, with the unique checks,
// the auto-increment field and the upkeep of the record table and index chains.
#include <algorithm>
#include <cstring>

#include "engine/DatabaseError.h"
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

constexpr char kDamaged[] = "表“%s”的记录表或索引表已损坏";

}  // namespace

void TTinyTableIO::CheckFileRoom(int64_t bytes) {
  if (file_.FileSize() + bytes > format::kMaxFileSize) DatabaseError("数据库文件已达到大小上限");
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
    const TIndexList& list = IndexList(i);
    int32_t state = kSearchEmpty;
    int32_t pos = SearchIndexBound(buffers, list, false, 0, state, true, i);
    if (state != kSearchFound) continue;
    // Every record with an equal key other than the one being rewritten clashes.
    for (; pos < list.Count(); ++pos) {
      const TRecordRef ref = list.At(pos);
      if (CompareKey(buffers, ref, index, false, 0) != 0) break;
      if (ref.RecIndex != ownRecIndex)
        DatabaseErrorFmt("无效的唯一字段值“%s”", KeyText(buffers, index));
    }
  }
}

void TTinyTableIO::CheckUniqueOnAppend(TFieldBuffers& buffers) {
  CheckUnique(buffers, -1);
}

void TTinyTableIO::CheckUniqueOnModify(TFieldBuffers& buffers, int32_t physPos) {
  if (physPos < 0 || physPos >= PhysicalList().Count()) DatabaseError("记录位置无效");
  CheckUnique(buffers, PhysicalList().At(physPos).RecIndex);
}

void TTinyTableIO::WriteHeaderFields(bool withAutoInc) {
  uint8_t raw[12];
  format::EncodeInt32(raw, header_.RecTabOffset);
  format::EncodeInt32(raw + 4, header_.RecordTotal);
  format::EncodeInt32(raw + 8, header_.AutoIncCounter);
  file_.WriteAt(int64_t{file_.TableHeaderOffset(tableIdx_)} + format::kThRecTabOffset, raw,
                withAutoInc ? 12 : 8);
}

void TTinyTableIO::WriteWholeHeader() {
  std::vector<uint8_t> raw(format::kTableHeaderSize);
  header_.EncodeTo(raw.data());
  file_.WriteAt(file_.TableHeaderOffset(tableIdx_), raw.data(), format::kTableHeaderSize);
}

int64_t TTinyTableIO::IndexEntryPos(int32_t indexIdx, int32_t recIndex) const {
  const TIntegerAry& blocks = idxTabBlockOffsets_.at(indexIdx);
  const size_t block = static_cast<size_t>(recIndex / format::kEntriesPerBlock);
  if (recIndex < 0 || block >= blocks.size()) DatabaseErrorFmt(kDamaged, tableName_);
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
  try {
    Refresh();
  } catch (...) {
  }
}

void TTinyTableIO::AppendRecordData(TFieldBuffers& buffers, bool flushNow,
                                    const TOnAppend& onAppend) {
  if (buffers.Count() < fieldDefs_.Count()) DatabaseError("字段缓冲区与表的字段不符");
  TFileLockGuard lock(file_);
  Refresh();
  CheckUniqueOnAppend(buffers);
  try {
    AppendRecordLocked(buffers, onAppend);
  } catch (...) {
    // Whatever was written stays, but a record counted before its fixed part
    // and chains were complete is marked deleted, so that no reader takes a
    // half-written record for a live one. Then take the file's state again.
    if (pendingRecord_ >= 0) {
      try {
        MarkDeleted(pendingRecord_);
      } catch (...) {
      }
    }
    pendingRecord_ = -1;
    RefreshAfterFailure();
    throw;
  }
  if (flushNow) file_.Flush();
}

void TTinyTableIO::AppendRecordLocked(TFieldBuffers& buffers, const TOnAppend& onAppend) {
  const int32_t n = header_.RecordTotal;
  const int32_t fieldCount = fieldDefs_.Count();
  const int32_t indexCount = indexDefs_.Count();
  const bool newBlock = n % format::kEntriesPerBlock == 0;
  const size_t blocksNeeded =
      static_cast<size_t>((n + format::kEntriesPerBlock - 1) / format::kEntriesPerBlock);
  if (recTabBlockOffsets_.size() != blocksNeeded) DatabaseErrorFmt(kDamaged, tableName_);

  if (autoIncFieldIdx_ >= 0) {
    TFieldBufferItem& item = buffers.Items(autoIncFieldIdx_);
    if (item.Buffer && item.FieldSize >= 4) {
      int32_t value;
      std::memcpy(&value, item.Buffer, 4);
      if (value == 0) {
        value = ++header_.AutoIncCounter;
        std::memcpy(item.Buffer, &value, 4);
      } else if (value > header_.AutoIncCounter) {
        header_.AutoIncCounter = value;
      }
    }
  }

  // Blobs are encoded before the first write, so that a coding error leaves
  // the file untouched and the space needed is known.
  std::vector<TMemoryStream> plain(static_cast<size_t>(fieldCount));
  std::vector<TMemoryStream> encoded(static_cast<size_t>(fieldCount));
  int64_t need = recSize_;
  if (newBlock)
    need += format::kRecordTabBlockSize + int64_t{format::kIndexTabBlockSize} * indexCount;
  for (int32_t f = 0; f < fieldCount; ++f) {
    if (!IsBlobType(fieldDefs_.Items(f).FieldType)) continue;
    EncodeBlob(buffers.Items(f), f, plain[f], encoded[f]);
    need += format::BlobAreaSize(static_cast<int32_t>(encoded[f].Size()));
  }
  const int64_t fileSize = file_.FileSize();
  if (fileSize + need > format::kMaxFileSize) DatabaseError("数据库文件已达到大小上限");

  stale_ = true;
  int32_t dataOffset;
  if (newBlock) {
    const int32_t blockOffset = static_cast<int32_t>(fileSize);
    dataOffset = blockOffset + format::kRecordTabBlockSize;
    std::vector<uint8_t> block(format::kRecordTabBlockSize, 0);
    format::EncodeRecordTabItem(block.data() + 4, format::TRecordTabItem{dataOffset, false});
    file_.WriteAt(blockOffset, block.data(), format::kRecordTabBlockSize);
    if (n == 0) {
      header_.RecTabOffset = blockOffset;
    } else {
      uint8_t link[4];
      format::EncodeInt32(link, blockOffset);
      file_.WriteAt(recTabBlockOffsets_.back(), link, 4);
    }
    recTabBlockOffsets_.push_back(blockOffset);
  } else {
    dataOffset = static_cast<int32_t>(fileSize);
    uint8_t entry[format::kRecordTabEntrySize];
    format::EncodeRecordTabItem(entry, format::TRecordTabItem{dataOffset, false});
    file_.WriteAt(format::RecordTabEntryPos(recTabBlockOffsets_.back(), n), entry,
                  format::kRecordTabEntrySize);
  }
  recTabItems_.push_back(format::TRecordTabItem{dataOffset, false});
  header_.RecordTotal = n + 1;
  pendingRecord_ = n;
  WriteHeaderFields(autoIncFieldIdx_ >= 0);

  for (int32_t f = 0; f < fieldCount; ++f) {
    TFieldBufferItem& item = buffers.Items(f);
    if (IsStringType(fieldDefs_.Items(f).FieldType) && item.Buffer)
      PadText(static_cast<uint8_t*>(item.Buffer), std::min(item.FieldSize, SlotSize(f)));
  }

  std::vector<uint8_t> fixed(static_cast<size_t>(recSize_), 0);
  file_.WriteAt(dataOffset, fixed.data(), recSize_);

  int64_t blobPos = int64_t{dataOffset} + recSize_;
  std::vector<uint8_t> slot;
  for (int32_t f = 0; f < fieldCount; ++f) {
    uint8_t* place = fixed.data() + fieldOffsets_[f];
    if (IsBlobType(fieldDefs_.Items(f).FieldType)) {
      const int32_t length = static_cast<int32_t>(encoded[f].Size());
      WriteBlob(plain[f], encoded[f], blobPos, f);
      const format::TBlobHeader blob{static_cast<int32_t>(blobPos), length,
                                     format::BlobAreaSize(length)};
      blob.EncodeTo(place);
      blobPos += blob.AreaSize;
      continue;
    }
    const int32_t size = SlotSize(f);
    CopyIntoSlot(buffers.Items(f), slot, size);
    CacheKeySlot(n, f, slot.data());
    file_.EncodeField(slot.data(), place, size, FieldIsEncrypted(f));
  }
  file_.WriteAt(dataOffset, fixed.data(), recSize_);

  const TRecordRef ref{dataOffset, n};
  indexLists_[0].PushBack(ref);
  if (onAppend) onAppend(-1, -1, ref);

  for (int32_t i = 0; i < indexCount; ++i) {
    const int32_t p = GetInsertPos(buffers, i);
    if (onAppend) onAppend(i, p, ref);
    TIndexList& list = indexLists_[i + 1];
    list.Insert(p, ref);
    TIntegerAry& blocks = idxTabBlockOffsets_[i];
    format::TIndexHeader& ih = header_.IndexHeader[i];
    // A new block every 1024 records; an append that failed earlier may also
    // have left a block missing, which is added here so the chain stays usable.
    const size_t blocksHolding = static_cast<size_t>(n / format::kEntriesPerBlock + 1);
    while (blocks.size() < blocksHolding) {
      const int32_t blockOffset = static_cast<int32_t>(file_.FileSize());
      const std::vector<uint8_t> block(format::kIndexTabBlockSize, 0);
      file_.WriteAt(blockOffset, block.data(), format::kIndexTabBlockSize);
      if (!blocks.empty()) {
        uint8_t link[4];
        format::EncodeInt32(link, blockOffset);
        file_.WriteAt(blocks.back(), link, 4);
      }
      blocks.push_back(blockOffset);
      if (n == 0) {
        ih.IndexOffset = blockOffset;
        ih.StartIndex = 0;
        WriteWholeHeader();
      }
    }
    if (n == 0) {
      WriteIndexEntry(i, format::TIndexTabItem{0, -1});
    } else if (p == 0) {
      WriteIndexEntry(i, format::TIndexTabItem{n, ih.StartIndex});
      ih.StartIndex = n;
      WriteWholeHeader();
    } else {
      format::TIndexTabItem pred = ReadIndexEntry(i, list.At(p - 1).RecIndex);
      WriteIndexEntry(i, format::TIndexTabItem{n, pred.Next});
      pred.Next = n;
      WriteIndexEntry(i, pred);
    }
  }
  pendingRecord_ = -1;
  stale_ = false;
}

void TTinyTableIO::MarkDeleted(int32_t recIndex) {
  const size_t block = static_cast<size_t>(recIndex / format::kEntriesPerBlock);
  if (block >= recTabBlockOffsets_.size()) DatabaseErrorFmt(kDamaged, tableName_);
  const int64_t entryPos = format::RecordTabEntryPos(recTabBlockOffsets_[block], recIndex);
  uint8_t entry[format::kRecordTabEntrySize];
  file_.ReadAt(entryPos, entry, format::kRecordTabEntrySize);
  entry[4] = 1;
  file_.WriteAt(entryPos, entry, format::kRecordTabEntrySize);
  if (static_cast<size_t>(recIndex) < recTabItems_.size()) recTabItems_[recIndex].DeleteFlag = true;
}

void TTinyTableIO::ModifyRecordData(TFieldBuffers& buffers, int32_t physPos, const TOnMove& onMove,
                                    bool flushNow) {
  if (buffers.Count() < fieldDefs_.Count()) DatabaseError("字段缓冲区与表的字段不符");
  if (physPos < 0 || physPos >= PhysicalList().Count()) DatabaseError("记录位置无效");
  const int32_t recIndex = PhysicalList().At(physPos).RecIndex;
  TFileLockGuard lock(file_);
  Refresh();
  const int32_t pos = FindPhysical(recIndex);
  if (pos < 0) DatabaseError("记录位置无效");
  try {
    ModifyRecordLocked(buffers, pos, onMove);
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

void TTinyTableIO::ModifyRecordLocked(TFieldBuffers& buffers, int32_t physPos,
                                      const TOnMove& onMove) {
  const TRecordRef ref = PhysicalList().At(physPos);
  const int32_t fieldCount = fieldDefs_.Count();
  const int32_t indexCount = indexDefs_.Count();

  std::vector<uint8_t> fixed(static_cast<size_t>(recSize_));
  file_.ReadAt(ref.DataOffset, fixed.data(), recSize_);

  // The key of the rewritten record: the new value of each active field, the
  // stored one of every other field.
  std::vector<std::vector<uint8_t>> stored(static_cast<size_t>(fieldCount));
  TFieldBuffers effective;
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
    file_.DecodeField(fixed.data() + fieldOffsets_[f], stored[f].data(), size, FieldIsEncrypted(f));
    effective.Add(stored[f].data(), type, size);
  }
  CheckUnique(effective, ref.RecIndex);

  std::vector<int32_t> oldPos(static_cast<size_t>(indexCount));
  for (int32_t i = 0; i < indexCount; ++i) oldPos[i] = FindInList(IndexList(i), ref.RecIndex);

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
      file_.EncodeField(slot.data(), place, size, FieldIsEncrypted(f));
      if (value > header_.AutoIncCounter) {
        header_.AutoIncCounter = value;
        uint8_t raw[4];
        format::EncodeInt32(raw, value);
        file_.WriteAt(int64_t{file_.TableHeaderOffset(tableIdx_)} + format::kThAutoIncCounter, raw,
                      4);
      }
      continue;
    }
    // Text keeps the layout's zero padding after its terminator.
    if (IsStringType(type)) PadText(slot.data(), size);
    file_.EncodeField(slot.data(), place, size, FieldIsEncrypted(f));
  }
  file_.WriteAt(ref.DataOffset, fixed.data(), recSize_);
  for (int32_t f = 0; f < fieldCount; ++f) CacheKeySlot(ref.RecIndex, f, nullptr);

  const int32_t total = header_.RecordTotal;
  for (int32_t i = 0; i < indexCount; ++i) {
    const int32_t old = oldPos[i];
    if (old < 0) continue;
    TIndexList& list = indexLists_[i + 1];
    list.Erase(old);
    const int32_t p = GetInsertPos(effective, i);
    const int32_t moved = old < p ? p + 1 : p;
    if (moved != old) {
      if (onMove) onMove(i, old, moved);
      format::TIndexHeader& ih = header_.IndexHeader[i];
      format::TIndexTabItem rec = ReadIndexEntry(i, ref.RecIndex);
      // Unlink from the record that points at it on disk: the live predecessor
      // or a deleted record between the two.
      if (ih.StartIndex == ref.RecIndex) {
        ih.StartIndex = rec.Next;
        WriteWholeHeader();
      } else {
        format::TIndexTabItem e =
            ReadIndexEntry(i, old == 0 ? ih.StartIndex : list.At(old - 1).RecIndex);
        for (int32_t steps = 0;
             e.Next != ref.RecIndex && e.Next >= 0 && e.Next < total && steps < total; ++steps)
          e = ReadIndexEntry(i, e.Next);
        if (e.Next == ref.RecIndex) {
          e.Next = rec.Next;
          WriteIndexEntry(i, e);
        }
      }
      if (p == 0) {
        rec.Next = ih.StartIndex;
        WriteIndexEntry(i, rec);
        ih.StartIndex = ref.RecIndex;
        WriteWholeHeader();
      } else {
        format::TIndexTabItem pred = ReadIndexEntry(i, list.At(p - 1).RecIndex);
        rec.Next = pred.Next;
        WriteIndexEntry(i, rec);
        pred.Next = ref.RecIndex;
        WriteIndexEntry(i, pred);
      }
    }
    list.Insert(p, ref);
  }
  stale_ = false;
}

void TTinyTableIO::DeleteRecordData(int32_t physPos, bool flushNow) {
  if (physPos < 0 || physPos >= PhysicalList().Count()) DatabaseError("记录位置无效");
  const int32_t recIndex = PhysicalList().At(physPos).RecIndex;
  TFileLockGuard lock(file_);
  Refresh();
  try {
    MarkDeleted(recIndex);
    for (int32_t i = 0; i < indexDefs_.Count(); ++i) {
      const int32_t p = FindInList(IndexList(i), recIndex);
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
