// TTDEDataSet: the record buffers of a table dataset: one data area laid out
// by field (blob fields hold their own lazily fetched blob stream), the
// calculated fields, the bookmark (a record number) and its flag; field data
// access (data fields are never null; blob data only through blob streams),
// the date and time record forms, key and filter buffers, and the hooks
// TTinyTable fills in. Used on one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/BlobStreams.h"
#include "engine/TDBDataSet.h"
#include "engine/TinyDBFormat.h"

namespace engine {

class TTinyTableIO;

class TTDEDataSet : public TTDBDataSet, public TBlobStreamHost {
 public:
  explicit TTDEDataSet(framework::TComponent* owner);
  ~TTDEDataSet() override;

  const char* ClassName() const override { return "TTDEDataSet"; }

  TTinyDBMediumType MediumType() const { return mediumType_; }
  // Requires a closed dataset; also sets the medium of the session's database
  // of this name, when there is one.
  void SetMediumType(TTinyDBMediumType value);
  // Stores the medium without the checks (the database passes its own on).
  void StoreMediumType(TTinyDBMediumType value) { mediumType_ = value; }
  // Sets the password on the session's database of this name (connecting it,
  // without counting a use). Call after TableName and before Open.
  void SetPassword(const std::string& password);

  // A blob stream over the field of the current record (the caller owns it).
  std::unique_ptr<TTinyBlobStream> CreateBlobStream(framework::TField& field, TBlobStreamMode mode);
  std::string GetBlobBytes(framework::TField& field) override;
  void SetBlobBytes(framework::TField& field, const std::string& bytes) override;

  // TBlobStreamHost
  TOptimBlobStream* CurrentBlobStream(int32_t fieldNo) override;
  void BlobFieldChanged(int32_t fieldNo) override;

  int32_t CurRec() const { return curRec_; }
  int32_t RecDataSize() const { return recDataSize_; }
  int32_t RecBufSize() const { return recBufSize_; }
  const TIntegerAry& FieldBufOffsets() const { return fieldBufOffsets_; }

  static constexpr int32_t kKeyBufferCount = 4;
  enum TKeyIndex { kiLookup = 0, kiRangeStart = 1, kiRangeEnd = 2, kiUnused = 3 };

 protected:
  // The buffer the current state works on; false when there is none.
  // Final: field access runs for every field of every record read.
  bool GetActiveRecBuf(framework::TRecordBuffer& buffer) final {
    switch (State()) {
      case framework::dsBrowse:
        buffer = IsEmpty() ? nullptr : ActiveBuffer();
        break;
      case framework::dsEdit:
      case framework::dsInsert:
      case framework::dsNewValue:
        buffer = ActiveBuffer();
        break;
      case framework::dsSetKey:
        buffer = keyBuffer_;
        break;
      case framework::dsCalcFields:
        buffer = CalcBuffer();
        break;
      case framework::dsFilter:
        buffer = filterBuffer_;
        break;
      default:
        buffer = nullptr;
        break;
    }
    return buffer != nullptr;
  }
  bool GetFieldData(const framework::TField& field, void* buffer) final;
  void SetFieldData(framework::TField& field, const void* buffer) override;
  using framework::TDataSet::GetFieldData;
  using framework::TDataSet::SetFieldData;
  void DataConvert(const framework::TField& field, const void* source, void* dest,
                   bool toNative) override;
  framework::TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(framework::TRecordBuffer& buffer) override;
  void InternalInitRecord(framework::TRecordBuffer buffer) override;
  void ClearCalcFields(framework::TRecordBuffer buffer) override;
  int32_t GetRecordSize() override { return recDataSize_; }
  void GetBookmarkData(framework::TRecordBuffer buffer, framework::TBookmark& data) override;
  void SetBookmarkData(framework::TRecordBuffer buffer, const framework::TBookmark& data) override;
  framework::TBookmarkFlag GetBookmarkFlag(framework::TRecordBuffer buffer) override;
  void SetBookmarkFlag(framework::TRecordBuffer buffer, framework::TBookmarkFlag flag) override;
  bool IsBookmarkValid(const framework::TBookmark& bookmark) override;
  TTinyDatabase* AcquireDatabase(TTinySession& session) override;

  virtual void ActivateFilters() {}
  virtual void DeactivateFilters() {}
  // Reads the record at view position pos into buffer.
  virtual void ReadRecordData(framework::TRecordBuffer buffer, int32_t pos) {
    (void)buffer;
    (void)pos;
  }
  // The table whose blobs a record buffer's streams fetch (null when closed).
  virtual TTinyTableIO* BlobTable() const { return nullptr; }

  // Lays out the record buffer over the data fields of the field definitions.
  void ComputeLayout();
  void AllocKeyBuffers();
  void FreeKeyBuffers();
  framework::TRecordBuffer KeyBuffers(int32_t i) const {
    return keyBuffers_.at(static_cast<size_t>(i));
  }
  framework::TRecordBuffer KeyBuffer() const { return keyBuffer_; }
  void SetKeyBuffer(framework::TRecordBuffer buffer) { keyBuffer_ = buffer; }
  framework::TRecordBuffer FilterBuffer() const { return filterBuffer_; }
  void SetFilterBuffer(framework::TRecordBuffer buffer) { filterBuffer_ = buffer; }
  // The blob stream held at a data field's place in buffer.
  TOptimBlobStream* BlobStreamIn(framework::TRecordBuffer buffer, int32_t fieldNo) const;
  int32_t FieldType(int32_t fieldNo) const {
    return fieldTypes_.at(static_cast<size_t>(fieldNo - 1));
  }
  int32_t FieldDataSize(int32_t fieldNo) const {
    return fieldSizes_.at(static_cast<size_t>(fieldNo - 1));
  }
  int32_t BookmarkOffset() const { return recDataSize_ + CalcFieldsSize(); }

  int32_t curRec_ = -1;
  bool canModifyFlag_ = false;

 private:
  TTinyDBMediumType mediumType_ = mtDisk;
  int32_t recDataSize_ = 0;
  int32_t recBufSize_ = 0;
  TIntegerAry fieldBufOffsets_;
  TIntegerAry fieldTypes_;
  TIntegerAry fieldSizes_;  // data size of each field in the record buffer
  // Per field, whether its place holds a blob stream: read with every field access.
  std::vector<bool> fieldIsBlob_;
  std::vector<framework::TRecordBuffer> keyBuffers_;
  framework::TRecordBuffer keyBuffer_ = nullptr;
  framework::TRecordBuffer filterBuffer_ = nullptr;
};

}  // namespace engine
