// TTinyTable: the table dataset. It opens one table of a database by name,
// walks the table's view list (a copy of the active index's list, or of the
// physical order) with its cursor, reads and writes records through the
// table's shared TTinyTableIO, keeps the view in step with its own appends,
// modifies and deletes, and finds records by index key. Locate, Lookup,
// filters and master ranges build on the hooks below. Used on one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/DataProcess.h"
#include "engine/FieldBuffers.h"
#include "engine/FilterParser.h"
#include "engine/IndexList.h"
#include "engine/TDEDataSet.h"
#include "framework/DataSource.h"
#include "framework/IndexDefs.h"
#include "platform/Locale.h"

namespace engine {

// Shows (true) and hides (false) the busy cursor of database work while a
// filter runs over a table whose session has SQLHourGlass set; none by default.
void SetHourGlassHook(std::function<void(bool busy)> hook);

class TTinyTable : public TTDEDataSet, private TFilterDataset {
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

  // The first record of the view whose key fields (a ";"- or ","-separated
  // list) equal keyValues (one per field), through an index on exactly those
  // fields when there is one; the cursor moves there. False leaves it.
  bool Locate(const std::string& keyFields, const std::vector<framework::TVariant>& keyValues,
              framework::TLocateOptions options) override;
  using TTDEDataSet::Locate;
  // The value of the (first) result field of the record Locate would find,
  // Null when there is none; the cursor does not move.
  framework::TVariant Lookup(const std::string& keyFields,
                             const std::vector<framework::TVariant>& keyValues,
                             const std::string& resultFields) override;
  // A filter text that does not parse raises before anything changes.
  void SetFiltered(bool value) override;
  void SetFilterText(const std::string& text) override;
  void SetFilterOptions(framework::TFilterOptions options) override;
  // The locale filter texts are read in (numbers, dates, collation); that of
  // the sessions' services (the user's when there are none) unless set. Not
  // owned; must outlive the table.
  void SetLocale(const platform::Locale& locale);
  TFilterParser& FilterParser() { return *filterParser_; }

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
  void ReadRecordData(framework::TRecordBuffer buffer, int32_t pos) final;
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
  bool FindRecord(bool restart, bool goForward) override;
  void ActivateFilters() override;
  void DeactivateFilters() override;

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
  // or its link was cut: the view narrows to the master's key or widens again
  // (TinyTableFilter.cpp).
  virtual void MasterChanged();
  virtual void MasterDisabled();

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

  // Filters, locate and master ranges (TinyTableFilter.cpp).
  // OnFilterRecord, then the filter expression, on buffer as the filter buffer.
  bool RecordAccepted();
  // Position in the view of the record Locate looks for, -1 when none.
  int32_t LocatePos(const std::string& keyFields, const std::vector<framework::TVariant>& keyValues,
                    framework::TLocateOptions options);
  // Narrows the view to the key in key buffers 1 and 2 over the active index.
  void ApplyRange();
  // TFilterDataset: the parser's view of this table's fields and buffers.
  TFilterField FilterField(std::string_view name) override;
  int32_t FilterFieldOffset(int32_t fieldIndex) override;
  const uint8_t* FilterRecordBuffer() override;
  void FilterBlobText(int32_t fieldIndex, std::string& text) override;
  // Walking forward reads the next records of the view in one run and keeps
  // their decoded data areas here (tables without blob fields only). A slot
  // counts only while its record number is still the one at its position.
  // A run holds 64 to 256 records, as many as fit 128 KiB: each run has a
  // cost of its own (a plan, a buffer, a hold of the file) that small records
  // share out over more of them.
  static constexpr int32_t kReadAheadMin = 64;
  static constexpr int32_t kReadAheadMax = 256;
  static constexpr int32_t kReadAheadBytes = 128 * 1024;
  void DropReadAhead() { aheadCount_ = 0; }
  // ReadRecordData; returns the record number read, -1 for a position
  // outside the view.
  int32_t ReadRecordAt(framework::TRecordBuffer buffer, int32_t pos);
  // An appended record is in the file as buffer holds it (texts padded, the
  // auto-increment value set): its data stands in for the read that follows
  // the post, while its record number is at its place in the view.
  void KeepPostedRecord(framework::TRecordBuffer buffer, int32_t recIndex);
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
  const platform::Locale* locale_;
  std::unique_ptr<TFilterParser> filterParser_;
};

}  // namespace engine
