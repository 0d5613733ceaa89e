// TDataSet: the dataset state machine (inactive, browse, edit, insert and the
// temporary states), the cursor over one active record buffer, field objects,
// bookmarks, the edit operations with their Before/After/On events, and the
// notifications to data sources. A descendant supplies the records through the
// Internal* and record-buffer operations. Used on one thread.
//
// Visible order of events:
//   Open:   BeforeOpen, (open, fields, first record), AfterOpen, AfterScroll (when not empty)
//   Close:  BeforeClose, (close), AfterClose
//   moves:  BeforeScroll, (move), AfterScroll
//   Insert/Append: BeforeInsert, BeforeScroll, (new record), OnNewRecord, AfterInsert, AfterScroll
//   Edit:   BeforeEdit, AfterEdit
//   Post:   BeforePost, (write; OnPostError on failure), AfterPost
//   Cancel: BeforeCancel, AfterCancel
//   Delete: BeforeDelete, BeforeScroll, (delete; OnDeleteError on failure), AfterDelete,
//   AfterScroll AppendRecord/InsertRecord: BeforeInsert, BeforeScroll, BeforePost, (write),
//   AfterPost, AfterScroll
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/Component.h"
#include "framework/DBErrors.h"
#include "framework/DateTime.h"
#include "framework/Field.h"
#include "framework/FieldDefs.h"
#include "framework/IndexDefs.h"
#include "framework/Variant.h"

namespace framework {

class TDataSource;

enum TDataSetState {
  dsInactive,
  dsBrowse,
  dsEdit,
  dsInsert,
  dsSetKey,
  dsCalcFields,
  dsFilter,
  dsNewValue,
};

enum TDataEvent {
  deFieldChange,
  deRecordChange,
  deDataSetChange,
  deDataSetScroll,
  deLayoutChange,
  deUpdateRecord,
  deUpdateState,
  deCheckBrowseMode,
  dePropertyChange,
  deFieldListChange,
  deFocusControl,
  deConnectChange,
};

enum TGetMode { gmCurrent, gmNext, gmPrior };
enum TGetResult { grOK = 0, grBOF = 1, grEOF = 2, grError = 3 };
enum TBookmarkFlag { bfCurrent = 0, bfBOF = 1, bfEOF = 2, bfInserted = 3 };
enum TDataAction { daFail, daAbort, daRetry };
enum TFilterOption : uint32_t { foCaseInsensitive = 1, foNoPartialCompare = 2 };
using TFilterOptions = uint32_t;
enum TLocateOption : uint32_t { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = uint32_t;

using TRecordBuffer = uint8_t*;
using TBookmark = std::vector<uint8_t>;

class TDataSet;
using TDataSetNotifyEvent = std::function<void(TDataSet&)>;
using TDataSetErrorEvent = std::function<void(TDataSet&, EDatabaseError&, TDataAction&)>;
using TFilterRecordEvent = std::function<void(TDataSet&, bool& accept)>;

class TDataSet : public TComponent {
 public:
  explicit TDataSet(TComponent* owner);
  ~TDataSet() override;

  // --- state
  bool Active() const { return state_ != dsInactive; }
  void SetActive(bool value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState State() const { return state_; }
  bool Modified() const { return modified_; }
  bool CanModify() { return GetCanModify(); }
  bool IsEmpty() const { return !recordFetched_ && state_ != dsInsert; }
  bool ControlsDisabled() const { return disableCount_ != 0; }
  void DisableControls();
  void EnableControls();

  // --- fields
  TFieldDefs& FieldDefs() { return fieldDefs_; }
  TFields& Fields() { return fields_; }
  int32_t FieldCount() const { return fields_.Count(); }
  // The field named name; "Field '%s' not found" when none.
  TField& FieldByName(const std::string& name) const {
    TField* f = fields_.FindField(name);
    if (!f) FieldNotFound(name);
    return *f;
  }
  TField* FindField(const std::string& name) const { return fields_.FindField(name); }
  // Adds a field of one's own before opening (the dataset then makes no
  // default fields); kind fkCalculated makes a calculated field.
  TField& AddField(std::unique_ptr<TField> field, const std::string& name,
                   TFieldKind kind = fkData);
  bool DefaultFields() const { return defaultFields_; }
  // The fields named in a ";"- or ","-separated list; a missing name raises.
  std::vector<TField*> GetFieldList(const std::string& fieldNames) const;
  // Assigns values to the fields in field order.
  void SetFields(const std::vector<TVariant>& values);

  // --- cursor
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  // Moves up to distance records; returns the distance moved.
  int32_t MoveBy(int32_t distance);
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  int32_t RecNo() { return GetRecNo(); }
  void SetRecNo(int32_t value) { SetRecNoValue(value); }
  int32_t RecordCount() { return GetRecordCount(); }
  void Refresh();
  void Resync(bool exact);
  // Tells the dataset the descendant's cursor may no longer be at the active record.
  void CursorPosChanged() { cursorInSync_ = false; }
  // Moves the descendant's cursor back to the active record when it left it.
  void UpdateCursorPos();

  // --- bookmarks
  TBookmark GetBookmark();
  void GotoBookmark(const TBookmark& bookmark);
  bool BookmarkValid(const TBookmark& bookmark) {
    return !bookmark.empty() && IsBookmarkValid(bookmark);
  }
  void FreeBookmark(TBookmark& bookmark) { bookmark.clear(); }
  int32_t BookmarkSize() const { return bookmarkSize_; }

  // --- editing
  void Insert();
  void Append();
  void Edit();
  void Post() { DoPost(); }
  void Cancel();
  void Delete();
  void AppendRecord(const std::vector<TVariant>& values) { InsertAppendRecord(values, true); }
  void InsertRecord(const std::vector<TVariant>& values) { InsertAppendRecord(values, false); }
  // Leaves edit and insert mode (posting when modified, else cancelling).
  void CheckBrowseMode();
  void UpdateRecord();
  void CheckActive() const;
  void CheckInactive() const;

  // --- searching and filtering (descendants fill these in)
  virtual bool Locate(const std::string& keyFields, const TVariant& keyValues,
                      TLocateOptions options);
  virtual bool Locate(const std::string& keyFields, const std::vector<TVariant>& keyValues,
                      TLocateOptions options);
  virtual TVariant Lookup(const std::string& keyFields, const std::vector<TVariant>& keyValues,
                          const std::string& resultFields);
  bool FindFirst() { return FindRecord(true, true); }
  bool FindNext() { return FindRecord(false, true); }
  bool FindPrior() { return FindRecord(false, false); }
  bool FindLast() { return FindRecord(true, false); }
  bool Found() const { return found_; }
  const std::string& Filter() const { return filterText_; }
  void SetFilter(const std::string& text) { SetFilterText(text); }
  bool Filtered() const { return filtered_; }
  TFilterOptions FilterOptions() const { return filterOptions_; }
  bool AutoCalcFields() const { return autoCalcFields_; }
  void SetAutoCalcFields(bool value) { autoCalcFields_ = value; }
  virtual void SetFiltered(bool value);
  virtual void SetFilterText(const std::string& text);
  virtual void SetFilterOptions(TFilterOptions options);

  // The data source of this dataset's master, null when it follows none.
  virtual TDataSource* GetDataSource() const { return nullptr; }
  // True when source's dataset is this one or follows it through masters.
  bool IsLinkedTo(TDataSource* source) const;

  // Raises "Cannot modify a read-only dataset" when the dataset cannot be modified.
  void CheckCanModify();

  // --- events
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent BeforeRefresh, AfterRefresh, OnCalcFields, OnNewRecord;
  TDataSetErrorEvent OnPostError, OnDeleteError, OnEditError;
  TFilterRecordEvent OnFilterRecord;

  // --- the record-buffer side, for fields and descendants
  // Field data of the current record buffer; see GetFieldData below.
  bool GetFieldData(const TField& field, void* buffer, bool nativeFormat) {
    if (nativeFormat || !buffer) return GetFieldData(field, buffer);
    return GetConvertedFieldData(field, buffer);
  }
  void SetFieldData(TField& field, const void* buffer, bool nativeFormat);
  // Blob bytes of the current record.
  virtual std::string GetBlobBytes(TField& field);
  virtual void SetBlobBytes(TField& field, const std::string& bytes);
  // Notification to every data source (and their links).
  void DataEvent(TDataEvent event, const void* info = nullptr);
  int32_t CalcFieldsSize() const { return calcFieldsSize_; }

 protected:
  // Record buffers.
  virtual TRecordBuffer AllocRecordBuffer() = 0;
  virtual void FreeRecordBuffer(TRecordBuffer& buffer) = 0;
  virtual TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) = 0;
  virtual void InternalInitRecord(TRecordBuffer buffer) = 0;
  virtual int32_t GetRecordSize() = 0;
  // The buffer of the current state; false when there is none.
  virtual bool GetActiveRecBuf(TRecordBuffer& buffer) = 0;
  virtual bool GetFieldData(const TField& field, void* buffer) = 0;
  virtual void SetFieldData(TField& field, const void* buffer) = 0;
  // Conversion of a field value between the record form (native) and the
  // framework's value form; toNative: value form to record form. The default
  // copies DataSize bytes.
  virtual void DataConvert(const TField& field, const void* source, void* dest, bool toNative);
  // Native size of a value in the framework's form (8 for dates and times).
  static int32_t ValueFormSize(const TField& field);

  // Cursor.
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  virtual bool IsCursorOpen() = 0;
  virtual void InternalInitFieldDefs() = 0;
  virtual void InternalFirst() = 0;
  virtual void InternalLast() = 0;
  virtual void InternalRefresh() {}
  virtual void InternalGotoBookmark(const TBookmark& bookmark) = 0;
  virtual void InternalSetToRecord(TRecordBuffer buffer) = 0;
  virtual void GetBookmarkData(TRecordBuffer buffer, TBookmark& data) = 0;
  virtual void SetBookmarkData(TRecordBuffer buffer, const TBookmark& data) = 0;
  virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) = 0;
  virtual void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) = 0;
  virtual bool IsBookmarkValid(const TBookmark& bookmark) = 0;
  virtual int32_t GetRecNo() { return -1; }
  virtual void SetRecNoValue(int32_t value) { (void)value; }
  virtual int32_t GetRecordCount() { return -1; }
  virtual bool GetCanModify() { return true; }

  // Editing.
  virtual void InternalEdit() {}
  virtual void InternalInsert() {}
  virtual void InternalCancel() {}
  virtual void InternalPost();
  virtual void InternalDelete() = 0;
  virtual void InternalAddRecord(TRecordBuffer buffer, bool append) = 0;
  virtual void DoPost();
  virtual bool FindRecord(bool restart, bool goForward);

  // Runs once the dataset is open and browsing, before AfterOpen is raised
  // (which the default does); a descendant finishes its view here.
  virtual void DoAfterOpen() { Notify(AfterOpen, *this); }
  // Steps of opening and closing; a descendant may wrap them.
  virtual void OpenCursor();
  virtual void CloseCursor();
  virtual void CreateFields();
  virtual void DestroyFields();
  void BindFields(bool binding);
  void CalculateFields(TRecordBuffer buffer);
  void GetCalcFields(TRecordBuffer buffer);
  virtual void ClearCalcFields(TRecordBuffer buffer) { (void)buffer; }
  void InitRecord(TRecordBuffer buffer);

  void SetState(TDataSetState value);
  // Sets a temporary state and returns the old one (for dsSetKey, dsFilter, dsCalcFields).
  TDataSetState SetTempState(TDataSetState value);
  void RestoreState(TDataSetState value);
  void SetModified(bool value) { modified_ = value; }
  void SetBookmarkSize(int32_t size) { bookmarkSize_ = size; }
  // Runs operation, offering a failure to errorEvent (retry, abort or fail).
  void CheckOperation(const std::function<void()>& operation, const TDataSetErrorEvent& errorEvent);

  TRecordBuffer ActiveBuffer() const { return activeBuffer_; }
  TRecordBuffer TempBuffer() const { return tempBuffer_; }
  TRecordBuffer CalcBuffer() const { return calcBuffer_; }
  bool RecordFetched() const { return recordFetched_; }
  bool FilteredFlag() const { return filtered_; }
  void StoreFiltered(bool value) { filtered_ = value; }
  void StoreFilterText(const std::string& text) { filterText_ = text; }
  void StoreFilterOptions(TFilterOptions options) { filterOptions_ = options; }
  void SetFound(bool value) { found_ = value; }

  static void Notify(const TDataSetNotifyEvent& event, TDataSet& self) {
    if (event) event(self);
  }

 private:
  friend class TDataSource;
  void AddDataSource(TDataSource* source);
  void RemoveDataSource(TDataSource* source);
  bool GetConvertedFieldData(const TField& field, void* buffer);
  [[noreturn]] static void FieldNotFound(const std::string& name);
  void AllocateBuffers();
  void FreeBuffers();
  // Fetches the record after the active one into the active buffer.
  bool FetchNext();
  bool FetchPrior();
  void ClearBuffers();
  void BeginInsertAppend();
  void EndInsertAppend();
  void InsertAppendRecord(const std::vector<TVariant>& values, bool append);
  void DoInternalOpen();

  TDataSetState state_ = dsInactive;
  TDataSetState disableState_ = dsInactive;
  TDataEvent enableEvent_ = deDataSetChange;
  int32_t disableCount_ = 0;
  bool modified_ = false;
  bool bof_ = true;
  bool eof_ = true;
  bool recordFetched_ = false;
  bool cursorInSync_ = false;
  bool defaultFields_ = true;
  bool autoCalcFields_ = true;
  bool filtered_ = false;
  bool found_ = false;
  TFilterOptions filterOptions_ = 0;
  std::string filterText_;
  int32_t bookmarkSize_ = 0;
  int32_t calcFieldsSize_ = 0;
  TFieldDefs fieldDefs_;
  TFields fields_;
  TRecordBuffer activeBuffer_ = nullptr;
  TRecordBuffer tempBuffer_ = nullptr;
  TRecordBuffer calcBuffer_ = nullptr;
  std::vector<TDataSource*> dataSources_;
};

}  // namespace framework
