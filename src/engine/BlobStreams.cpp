// Lazy record blob streams and the write-back blob stream of a dataset field.
#include "engine/BlobStreams.h"

#include "engine/DatabaseError.h"
#include "engine/EngineMessages.h"

namespace engine {

// Keeps blob data in memory between a dataset and its file. A record's stream holds only a file
// position and fetches the bytes on first use; any write, resize or clear sets loaded_, so the
// stored blob can no longer replace the new content. A field's stream copies the record's content
// in when opened for reading, and in the writing modes copies itself back whole after each change.
void TOptimBlobStream::SetBlobPos(int32_t position, bool encrypted, bool compressed) {
  blobPos_ = position;
  encrypted_ = encrypted;
  compressed_ = compressed;
  loaded_ = false;
}

void TOptimBlobStream::FetchIfNeeded() {
  if (blobPos_ == 0 || loaded_ || !fetcher_) return;
  // Marked first: a fetch that fails is not retried by the next read.
  loaded_ = true;
  // The fetcher fills this same stream, so its calls can land in the overrides here; with loaded_
  // already true they do not start a second fetch.
  fetcher_->FetchBlob(*this, blobPos_, encrypted_, compressed_);
  TMemoryStream::Seek(0, TSeekOrigin::soBeginning);
}

int64_t TOptimBlobStream::Read(void* buffer, int64_t count) {
  FetchIfNeeded();
  return TMemoryStream::Read(buffer, count);
}

int64_t TOptimBlobStream::Write(const void* buffer, int64_t count) {
  loaded_ = true;
  return TMemoryStream::Write(buffer, count);
}

int64_t TOptimBlobStream::Seek(int64_t offset, TSeekOrigin origin) {
  FetchIfNeeded();
  return TMemoryStream::Seek(offset, origin);
}

void TOptimBlobStream::SetSize(int64_t newSize) {
  loaded_ = true;
  TMemoryStream::SetSize(newSize);
}

int64_t TOptimBlobStream::Size() {
  FetchIfNeeded();
  return TMemoryStream::Size();
}

void TOptimBlobStream::Clear() {
  loaded_ = true;
  TMemoryStream::Clear();
}

TTinyBlobStream::TTinyBlobStream(TBlobStreamHost* host, int32_t fieldNo, TBlobStreamMode mode)
    : host_(host), fieldNo_(fieldNo), mode_(mode) {
  if (!host_) DatabaseError(msg::kInvalidTypecast);
  if (mode_ == bmRead || mode_ == bmReadWrite) LoadBlob();
  // Must come before Truncate, which returns at once while opened_ is false. bmWrite thus empties
  // the field on opening, even if nothing is written later.
  opened_ = true;
  if (mode_ == bmWrite) Truncate();
}

void TTinyBlobStream::LoadBlob() {
  TOptimBlobStream* record = host_->CurrentBlobStream(fieldNo_);
  if (!record) return;
  Clear();
  LoadFromStream(*record);
}

void TTinyBlobStream::WriteBack() {
  TOptimBlobStream* record = host_->CurrentBlobStream(fieldNo_);
  if (!record) return;
  const int64_t here = Position();
  struct Restore {
    TTinyBlobStream* self;
    int64_t pos;
    ~Restore() { self->TMemoryStream::Seek(pos, TSeekOrigin::soBeginning); }
  } restore{this, here};
  // Clear also marks the record's stream as loaded, so the copy below cannot fetch the old blob.
  record->Clear();
  SaveToStream(*record);
}

void TTinyBlobStream::Truncate() {
  if (!opened_) return;
  Clear();
  WriteBack();
  host_->BlobFieldChanged(fieldNo_);
  modified_ = true;
}

// Under bmRead the bytes stay in this stream. Otherwise the record is updated before the host is
// told, so a handler that reads the field finds the new value.
int64_t TTinyBlobStream::Write(const void* buffer, int64_t count) {
  const int64_t written = TMemoryStream::Write(buffer, count);
  if (mode_ == bmWrite || mode_ == bmReadWrite) {
    modified_ = true;
    WriteBack();
    host_->BlobFieldChanged(fieldNo_);
  }
  return written;
}

}  // namespace engine
