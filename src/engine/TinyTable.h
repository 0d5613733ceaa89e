// TTinyTable: the table dataset. It opens one table of a database by name,
// walks the table's view list (a copy of the active index's list, or of the
// physical order) with its cursor, reads and writes records through the
// table's shared TTinyTableIO, keeps the view in step with its own appends,
// modifies and deletes, and finds records by index key. Locate, Lookup,
// filters and master ranges build on the hooks below. Used on one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/DataProcess.h"
#include "engine/FieldBuffers.h"
#include "engine/IndexList.h"
#include "engine/TDEDataSet.h"
#include "framework/DataSource.h"
#include "framework/IndexDefs.h"

namespace engine {

class TTinyTable : public TTDEDataSet {
 public:
  explicit TTinyTable(framework::TComponent* owner);
  ~TTinyTable() override;

  const char* ClassName() const override { return "TTinyTable"; }

  const std::string& TableName() const { return tableName_; }
  // Requires a closed dataset.
  void SetTableName(const std::string& value);
  const std::string& IndexName() const { return indexName_; }
  // While open: leaves edit modes, selects the index and moves to the first record.
  void SetIndexName(const std::string& value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  // Also clears TableName and IndexName.
  void SetDatabaseName(const std::string& value) override;
  framework::TIndexDefs& IndexDefs() { return indexDefs_; }
  framework::TDataSource* MasterSource() const { return masterLink_->DataSource(); }
  void SetMasterSource(framework::TDataSource* source);
  const std::string& MasterFields() const { return masterLink_->FieldNames(); }
  void SetMasterFields(const std::string& fields);
  TOnProgressEvent OnFilterProgress;

  // Positions on the first record of index indexName whose leading fields
  // equal values (extra values ignored), when it is in the view.
  bool FindKey(const std::string& indexName, const std::vector<framework::TVariant>& values);
  // The search of FindKey on the key already set in the key buffer.
  bool GotoKey(const std::string& indexName);

  // Number of the active index in the table's index definitions, -1 for the
  // physical order.
  int32_t IndexIdx() const { return indexIdx_; }
  // The view list the cursor walks.
  const TIndexList& RecList() const { return recList_; }
  bool RangeActive() const { return rangeActive_; }
  int32_t KeyFieldCount() const { return keyFieldCount_; }
  TTinyTableIO* TableIO() const { return tableIO_; }
  framework::TMasterDataLink& MasterLink() { return *masterLink_; }
  framework::TDataSource* GetDataSource() const override { return MasterSource(); }

 protected:
  // Record access.
  framework::TGetResult GetRecord(framework::TRecordBuffer buffer, framework::TGetMode mode,
                                  bool doCheck) override;
  void ReadRecordData(framework::TRecordBuffer buffer, int32_t pos) override;
  TTinyTableIO* BlobTable() const override { return tableIO_; }
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() override { return tableIO_ != nullptr; }
  void InternalInitFieldDefs() override;
  void InternalFirst() override { curRec_ = -1; }
  void InternalLast() override { curRec_ = static_cast<int32_t>(recList_.Count()); }
  void InternalGotoBookmark(const framework::TBookmark& bookmark) override;
  void InternalSetToRecord(framework::TRecordBuffer buffer) override;
  int32_t GetRecNo() override;
  void SetRecNoValue(int32_t value) override;
  int32_t GetRecordCount() override;
  bool GetCanModify() override;
  void InternalPost() override;
  void InternalDelete() override;
  void InternalAddRecord(framework::TRecordBuffer buffer, bool append) override;
  void DoPost() override;
  // Follows the master and applies the filter before AfterOpen.
  void DoAfterOpen() override;
  void InternalRefresh() override;

  // The view for the active index, from the table's current lists.
  void SelectIndex();
  // Whether the view is a filtered or ranged part of the index's list.
  bool ViewIsPartial() const { return FilteredFlag() || rangeActive_; }
  // Position in the view of record number recIndex, -1 when absent.
  int32_t ViewPosOf(int32_t recIndex) const;
  // Points the field buffers at buffer's fields.
  TFieldBuffers& BuffersOver(framework::TRecordBuffer buffer);
  // Insert position of buffer's key inside a partial view (active index order).
  int32_t PartialInsertPos(framework::TRecordBuffer buffer);
  // The view is rebuilt from the table's lists when another process's change
  // made the table reload them during a write; the cursor then finds recIndex.
  bool ResyncViewAfterReload(int32_t recIndex);

  // The master moved or one of its key fields changed; and the master closed
  // or its link was cut. Master ranges fill these in.
  virtual void MasterChanged() {}
  virtual void MasterDisabled() {}

  // For locate, filters and master ranges.
  TIndexList recList_;
  bool rangeActive_ = false;
  int32_t keyFieldCount_ = 0;
  int32_t indexIdx_ = -1;

 private:
  void OnAppend(int32_t indexIdx, int32_t pos, const TRecordRef& ref,
                framework::TRecordBuffer buffer);
  void OnMove(int32_t indexIdx, int32_t oldPos, int32_t newPos, framework::TRecordBuffer buffer);
  void PostBuffer(framework::TRecordBuffer buffer, bool modify);
  int32_t FindIndexIdx(const std::string& indexName) const;
  bool FlushFlag() const;

  // Walking forward reads the next records of the view in one run and keeps
  // their decoded data areas here (tables without blob fields only). A slot
  // counts only while its record number is still the one at its position.
  static constexpr int32_t kReadAhead = 64;
  void DropReadAhead() { aheadCount_ = 0; }
  std::vector<uint8_t> ahead_;
  std::vector<int32_t> aheadRecIndex_;
  int32_t aheadFirst_ = 0;
  int32_t aheadCount_ = 0;
  int32_t lastReadPos_ = -2;
  uint64_t aheadVersion_ = 0;
  bool hasBlobs_ = false;
  framework::TRecordBuffer scratch_ = nullptr;

  std::string tableName_;
  std::string indexName_;
  bool readOnly_ = false;
  framework::TIndexDefs indexDefs_;
  std::unique_ptr<framework::TMasterDataLink> masterLink_;
  TTinyTableIO* tableIO_ = nullptr;
  TFieldBuffers fieldBuffers_;
  uint64_t listsVersion_ = 0;
};

}  // namespace engine
