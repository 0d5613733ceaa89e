// Table I/O: decoding a record's fixed part into field buffers, and reading
// runs of records that lie one after another in the file.
#include <algorithm>
#include <cstring>

#include "engine/DatabaseError.h"
#include "engine/TinyTableIO.h"

namespace engine {

void TTinyTableIO::DecodeRecord(TFieldBuffers& buffers, const TRecordRef& ref,
                                const uint8_t* fixed) {
  const int32_t count = std::min(buffers.Count(), fieldDefs_.Count());
  slotCodings_.clear();
  scratchShort_.resize(static_cast<size_t>(recSize_));
  bool anyShort = false;
  for (int32_t f = 0; f < count; ++f) {
    TFieldBufferItem& item = buffers.Items(f);
    if (!item.Active) continue;
    if (item.IsBlob()) {
      if (TOptimBlobStream* stream = item.BlobStream())
        stream->SetBlobPos(ref.DataOffset + fieldOffsets_[f], FieldIsEncrypted(f),
                           FieldIsCompressed(f));
      continue;
    }
    if (!item.Buffer) continue;
    const int32_t size = SlotSize(f);
    // A buffer shorter than the slot gets the slot's first bytes, by way of a
    // scratch copy of the decoded slot.
    const bool isShort = item.FieldSize < size;
    anyShort = anyShort || isShort;
    slotCodings_.push_back(TSlotCoding{
        fixed + fieldOffsets_[f], isShort ? scratchShort_.data() + fieldOffsets_[f] : item.Buffer,
        size, FieldIsEncrypted(f)});
  }
  file_.DecodeFields(slotCodings_.data(), static_cast<int32_t>(slotCodings_.size()));
  if (!anyShort) return;
  for (int32_t f = 0; f < count; ++f) {
    TFieldBufferItem& item = buffers.Items(f);
    if (!item.Active || item.IsBlob() || !item.Buffer || item.FieldSize >= SlotSize(f)) continue;
    if (item.FieldSize > 0)
      std::memcpy(item.Buffer, scratchShort_.data() + fieldOffsets_[f],
                  static_cast<size_t>(item.FieldSize));
  }
}

void TTinyTableIO::ReadRecordsData(TFieldBuffers& buffers, const TIndexList& list, int32_t firstPos,
                                   int32_t count, const TOnRecord& onRecord) {
  if (count <= 0) return;
  if (firstPos < 0 || firstPos >= list.Count() || count > list.Count() - firstPos)
    DatabaseError("记录位置无效");
  const int32_t end = firstPos + count;
  const int32_t runMax = std::clamp(kReadRunBytes / std::max(recSize_, 1), 1, kReadRunRecords);
  for (int32_t pos = firstPos; pos < end;) {
    std::vector<TRecordRef>& refs = runRefs_;
    refs.clear();
    refs.push_back(list.At(pos));
    while (static_cast<int32_t>(refs.size()) < runMax &&
           pos + static_cast<int32_t>(refs.size()) < end) {
      const TRecordRef next = list.At(pos + static_cast<int32_t>(refs.size()));
      if (int64_t{next.DataOffset} != int64_t{refs.back().DataOffset} + recSize_) break;
      refs.push_back(next);
    }
    const int32_t n = static_cast<int32_t>(refs.size());
    runBytes_.resize(static_cast<size_t>(n) * static_cast<size_t>(recSize_));
    bool whole = true;
    {
      TFileLockGuard lock(file_);
      try {
        file_.ReadAt(refs.front().DataOffset, runBytes_.data(), n * recSize_);
      } catch (const EStreamError&) {
        if (n == 1) throw;
        whole = false;
      }
    }
    for (int32_t k = 0; k < n; ++k) {
      // A run the file cannot give whole (cut short by another process) is
      // read record by record: what can be read is delivered, and the error
      // comes with the record that ReadRecordData fails on.
      if (whole)
        DecodeRecord(buffers, refs[static_cast<size_t>(k)],
                     runBytes_.data() + static_cast<size_t>(k) * static_cast<size_t>(recSize_));
      else
        ReadRecordData(buffers, list, pos + k);
      if (onRecord && !onRecord(pos + k)) return;
    }
    pos += n;
  }
}

}  // namespace engine
