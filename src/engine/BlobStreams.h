// Blob streams: TOptimBlobStream, the record buffer's lazily fetched blob, and
// TTinyBlobStream, the stream handed out for one blob field of a dataset that
// writes every change back into the record's blob. Not synchronized.
#pragma once

#include <cstdint>

#include "framework/MemoryStream.h"

namespace engine {

using framework::EStreamError;
using framework::TMemoryStream;
using framework::TSeekOrigin;
using framework::TStream;

// Where a lazy blob stream fetches its stored blob from: reads the blob header at
// blobPos, then the stored bytes, and decodes them into dest (cleared first).
class TBlobFetcher {
 public:
  virtual ~TBlobFetcher() = default;
  virtual void FetchBlob(TMemoryStream& dest, int32_t blobPos, bool encrypted, bool compressed) = 0;
};

// A memory stream that is told where its blob lies in the file and fetches it on
// the first read, seek, size or position query. Any change by the user marks it
// loaded, so a later read keeps what was written.
class TOptimBlobStream : public TMemoryStream {
 public:
  // fetcher is not owned and must outlive the stream (null: never fetches).
  explicit TOptimBlobStream(TBlobFetcher* fetcher) : fetcher_(fetcher) {}

  void SetBlobPos(int32_t position, bool encrypted, bool compressed);
  int32_t BlobPos() const { return blobPos_; }
  bool Encrypted() const { return encrypted_; }
  bool Compressed() const { return compressed_; }
  bool Loaded() const { return loaded_; }

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;
  int64_t Size() override;
  // Empties the stream as a change by the user.
  void Clear();

 private:
  void FetchIfNeeded();

  TBlobFetcher* fetcher_;
  int32_t blobPos_ = 0;
  bool encrypted_ = false;
  bool compressed_ = false;
  bool loaded_ = false;
};

// What a TTinyBlobStream needs from the table dataset it was opened on.
class TBlobStreamHost {
 public:
  virtual ~TBlobStreamHost() = default;
  // The blob stream of field fieldNo (from 1) in the current record buffer, null
  // when there is no current record buffer or no stream for the field.
  virtual TOptimBlobStream* CurrentBlobStream(int32_t fieldNo) = 0;
  // Marks the field modified and reports the change of its value.
  virtual void BlobFieldChanged(int32_t fieldNo) = 0;
};

enum TBlobStreamMode : uint8_t { bmRead = 0, bmWrite = 1, bmReadWrite = 2 };

class TTinyBlobStream : public TMemoryStream {
 public:
  // host is not owned; a null host is refused with "Invalid class typecast".
  TTinyBlobStream(TBlobStreamHost* host, int32_t fieldNo, TBlobStreamMode mode);

  int64_t Write(const void* buffer, int64_t count) override;

  TBlobStreamMode Mode() const { return mode_; }
  int32_t FieldNo() const { return fieldNo_; }
  bool Opened() const { return opened_; }
  bool Modified() const { return modified_; }

 private:
  void LoadBlob();
  void WriteBack();
  void Truncate();

  TBlobStreamHost* host_;
  int32_t fieldNo_;
  TBlobStreamMode mode_;
  bool opened_ = false;
  bool modified_ = false;
};

}  // namespace engine
