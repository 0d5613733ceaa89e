// Table I/O: decoding a record's fixed part into field buffers, and reading
// runs of records that lie one after another in the file.
#include <algorithm>
#include <cstring>

#include "engine/DatabaseError.h"
#include "engine/EngineMessages.h"
#include "engine/TinyTableIO.h"

namespace engine {

// Reading is split into a plan, built from the field buffers, and its use on each record. The plan
// holds what is the same for every record: slot offsets, sizes, coding flags and destinations.
// DecodeRecord decodes one record straight into the caller's buffers, while ReadRecordsData
// decodes whole runs in a byte buffer of its own and lets DeliverRecord copy the values out. Blob
// contents are not loaded here; their streams are only pointed at the record's blob field. A plan
// keeps raw pointers to buffers and streams, so these must stay in place while it is used.
void TTinyTableIO::PlanRead(TFieldBuffers& buffers, TReadPlan& plan) {
  plan.slots.clear();
  plan.offsets.clear();
  plan.shorts.clear();
  plan.blobs.clear();
  plan.copies.clear();
  // Sized before the loop, because slots keep pointers into it that a later resize could
  // invalidate.
  plan.scratch.resize(static_cast<size_t>(recSize_));
  const int32_t count = std::min(buffers.Count(), fieldDefs_.Count());
  for (int32_t f = 0; f < count; ++f) {
    TFieldBufferItem& item = buffers.Items(f);
    if (!item.Active) continue;
    const int32_t offset = fieldOffsets_[f];
    if (item.IsBlob()) {
      if (TOptimBlobStream* stream = item.BlobStream())
        plan.blobs.push_back({stream, offset, FieldIsEncrypted(f), FieldIsCompressed(f)});
      continue;
    }
    if (!item.Buffer) continue;
    const int32_t size = SlotSize(f);
    void* dest = item.Buffer;
    // Decoding fills the whole slot, so a shorter buffer would be overrun. A 10-byte buffer for a
    // 21-byte slot gets the slot decoded into scratch and then its first 10 bytes copied.
    if (item.FieldSize < size) {
      dest = plan.scratch.data() + offset;
      plan.shorts.push_back({item.Buffer, offset, std::max(item.FieldSize, 0)});
    }
    plan.slots.push_back(TSlotCoding{nullptr, dest, size, FieldIsEncrypted(f)});
    plan.offsets.push_back(offset);
    // slots, offsets and copies grow together, so index k means the same field in all three.
    plan.copies.push_back({item.Buffer, std::clamp(item.FieldSize, 0, size)});
  }
}

void TTinyTableIO::DecodeRecord(TReadPlan& plan, const TRecordRef& ref, const uint8_t* fixed) {
  for (const TReadPlan::TBlob& blob : plan.blobs)
    blob.Stream->SetBlobPos(ref.DataOffset + blob.Offset, blob.Encrypted, blob.Compressed);
  for (size_t k = 0; k < plan.slots.size(); ++k) plan.slots[k].Source = fixed + plan.offsets[k];
  file_.DecodeFields(plan.slots.data(), static_cast<int32_t>(plan.slots.size()));
  for (const TReadPlan::TShort& item : plan.shorts)
    if (item.Size > 0)
      std::memcpy(item.Dest, plan.scratch.data() + item.Offset, static_cast<size_t>(item.Size));
}

// Expects the slots in decoded to be in plain form already. A buffer longer than its slot keeps
// its old bytes past the slot's size.
void TTinyTableIO::DeliverRecord(const TReadPlan& plan, const TRecordRef& ref,
                                 const uint8_t* decoded) {
  for (const TReadPlan::TBlob& blob : plan.blobs)
    blob.Stream->SetBlobPos(ref.DataOffset + blob.Offset, blob.Encrypted, blob.Compressed);
  for (size_t k = 0; k < plan.copies.size(); ++k)
    if (plan.copies[k].Size > 0)
      std::memcpy(plan.copies[k].Dest, decoded + plan.offsets[k],
                  static_cast<size_t>(plan.copies[k].Size));
}

void TTinyTableIO::ReadRecordsData(TFieldBuffers& buffers, const TIndexList& list, int32_t firstPos,
                                   int32_t count, const TOnRecord& onRecord) {
  if (count <= 0) return;
  // The subtraction cannot overflow, as firstPos + count could.
  if (firstPos < 0 || firstPos >= list.Count() || count > list.Count() - firstPos)
    DatabaseError(msg::kBadRecordPosition);
  const int32_t end = firstPos + count;
  // At least one record per run, even when a single record is larger than kReadRunBytes.
  const int32_t runMax = std::clamp(kReadRunBytes / std::max(recSize_, 1), 1, kReadRunRecords);
  TReadPlan plan;
  PlanRead(buffers, plan);
  std::vector<TRecordRef> refs;
  std::vector<uint8_t> runBytes;
  std::vector<TSlotCoding> runSlots;
  for (int32_t pos = firstPos; pos < end;) {
    refs.clear();
    refs.push_back(list.At(pos));
    while (static_cast<int32_t>(refs.size()) < runMax &&
           pos + static_cast<int32_t>(refs.size()) < end) {
      const TRecordRef next = list.At(pos + static_cast<int32_t>(refs.size()));
      // With 100-byte records at 5000, 5100 and 5300, the first two form a run and the third
      // starts the next one. The sum is taken in 64 bits so that it cannot overflow.
      if (int64_t{next.DataOffset} != int64_t{refs.back().DataOffset} + recSize_) break;
      refs.push_back(next);
    }
    const int32_t n = static_cast<int32_t>(refs.size());
    runBytes.resize(static_cast<size_t>(n) * static_cast<size_t>(recSize_));
    bool whole = true;
    {
      // The lock covers only the read; decoding and the callbacks run after this guard has
      // released it.
      TFileLockGuard lock(file_);
      try {
        file_.ReadAt(refs.front().DataOffset, runBytes.data(), n * recSize_);
      } catch (const EStreamError&) {
        if (n == 1) throw;
        whole = false;
      }
    }
    if (whole) {
      // The slots of all records of the run are decoded in place in one call,
      // so that the cipher can work on many of them at once.
      runSlots.clear();
      for (int32_t k = 0; k < n; ++k) {
        uint8_t* fixed = runBytes.data() + static_cast<size_t>(k) * static_cast<size_t>(recSize_);
        for (size_t s = 0; s < plan.slots.size(); ++s) {
          uint8_t* slot = fixed + plan.offsets[s];
          runSlots.push_back(TSlotCoding{slot, slot, plan.slots[s].Size, plan.slots[s].Encrypted});
        }
      }
      file_.DecodeFields(runSlots.data(), static_cast<int32_t>(runSlots.size()));
    }
    for (int32_t k = 0; k < n; ++k) {
      // A run the file cannot give whole (cut short by another process) is
      // read record by record: what can be read is delivered, and the error
      // comes with the record that ReadRecordData fails on.
      if (whole)
        DeliverRecord(plan, refs[static_cast<size_t>(k)],
                      runBytes.data() + static_cast<size_t>(k) * static_cast<size_t>(recSize_));
      else
        ReadRecordData(buffers, list, pos + k);
      // The buffers are filled again for the next record, so the callback has to use them before
      // it returns. A false result ends the whole call, not just this run.
      if (onRecord && !onRecord(pos + k)) return;
    }
    pos += n;
  }
}

}  // namespace engine
