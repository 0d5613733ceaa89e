// The dataset state machine, cursor and edit operations.
#include "framework/DataSet.h"

#include <algorithm>
#include <cstring>

#include "framework/DataSource.h"

namespace framework {

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {}

// Detaches the sources by walking a copy of the list, so a source that takes itself off
// dataSources_ during the call does not disturb the loop.
TDataSet::~TDataSet() {
  // Descendants close in their own destructor, while their overrides exist.
  for (TDataSource* source : std::vector<TDataSource*>(dataSources_)) source->SetDataSet(nullptr);
}

// --- opening and closing

void TDataSet::SetActive(bool value) {
  if (Active() == value) return;
  if (value) {
    Notify(BeforeOpen, *this);
    try {
      OpenCursor();
    } catch (...) {
      state_ = dsInactive;
      try {
        // A second failure during the cleanup is swallowed, so the caller gets the error that
        // stopped the opening. CloseCursor can therefore run on a cursor that is only partly open.
        CloseCursor();
      } catch (...) {
      }
      throw;
    }
    SetState(dsBrowse);
    DoAfterOpen();
    if (!IsEmpty()) Notify(AfterScroll, *this);
  } else {
    const bool destroying = (ComponentState() & csDestroying) != 0;
    if (!destroying) Notify(BeforeClose, *this);
    // The state changes before the cursor closes, so whoever hears deUpdateState is called while
    // the buffers still exist.
    SetState(dsInactive);
    CloseCursor();
    if (!destroying) Notify(AfterClose, *this);
  }
}

void TDataSet::OpenCursor() {
  DoInternalOpen();
}

void TDataSet::DoInternalOpen() {
  // Read before InternalOpen, because fields added during the opening would hide whether the
  // caller had supplied its own.
  defaultFields_ = fields_.Count() == 0;
  InternalOpen();
  AllocateBuffers();
  InternalFirst();
  bof_ = true;
  FetchNext();
  // An empty dataset ends with both bof_ and eof_ true; with a first record only bof_ is.
  eof_ = !recordFetched_;
}

void TDataSet::CloseCursor() {
  FreeBuffers();
  recordFetched_ = false;
  cursorInSync_ = false;
  bof_ = eof_ = true;
  InternalClose();
}

void TDataSet::AllocateBuffers() {
  FreeBuffers();
  activeBuffer_ = AllocRecordBuffer();
  tempBuffer_ = AllocRecordBuffer();
  recordFetched_ = false;
}

void TDataSet::FreeBuffers() {
  if (activeBuffer_) FreeRecordBuffer(activeBuffer_);
  if (tempBuffer_) FreeRecordBuffer(tempBuffer_);
  activeBuffer_ = tempBuffer_ = nullptr;
  // calcBuffer_ is only an alias of a buffer handed to CalculateFields, so it is reset here and
  // not freed.
  calcBuffer_ = nullptr;
}

void TDataSet::CreateFields() {
  for (int32_t i = 0; i < fieldDefs_.Count(); ++i) {
    const TFieldDef& def = fieldDefs_.Items(i);
    std::unique_ptr<TField> field = CreateField(def.DataType, def.Size);
    if (!field) continue;  // a type no field class stands for
    field->SetFieldName(def.Name);
    field->SetRequired(def.Required);
    field->dataSet_ = this;
    fields_.Add(std::move(field));
  }
}

void TDataSet::DestroyFields() {
  fields_.Clear();
}

TField& TDataSet::AddField(std::unique_ptr<TField> field, const std::string& name,
                           TFieldKind kind) {
  CheckInactive();
  field->SetFieldName(name);
  field->SetFieldKind(kind);
  field->dataSet_ = this;
  return fields_.Add(std::move(field));
}

// Binding ties data fields to their definitions and lays the other fields out one after another in
// the calculated area. Unbinding leaves calcFieldsSize_ at 0, which also turns GetCalcFields into
// a no-op.
void TDataSet::BindFields(bool binding) {
  calcFieldsSize_ = 0;
  for (int32_t i = 0; i < fields_.Count(); ++i) {
    TField& f = fields_[i];
    if (!binding) {
      if (f.FieldKind() == fkData) f.fieldNo_ = 0;
      continue;
    }
    if (f.FieldKind() == fkData) {
      const TFieldDef& def = fieldDefs_.Find(f.FieldName());
      if (def.DataType != f.DataType()) DatabaseErrorFmt(kFieldTypeMismatch, f.FieldName());
      f.fieldNo_ = def.FieldNo;
    } else {
      // Numbers of non-data fields are negative, so they cannot collide with positive ones: the
      // field at i = 2 gets -3. Each takes its data size plus one byte; two such fields of 4 and 8
      // bytes get offsets 0 and 5, and the total is 14.
      f.fieldNo_ = -(i + 1);
      f.offset_ = calcFieldsSize_;
      calcFieldsSize_ += f.DataSize() + 1;
    }
  }
}

// --- state

void TDataSet::SetState(TDataSetState value) {
  if (state_ == value) return;
  state_ = value;
  modified_ = false;
  DataEvent(deUpdateState);
}

// Switches the state without an event and without clearing modified_, unlike SetState. The caller
// must hand the returned value to RestoreState on every path, exceptions included, as
// GetCalcFields does.
TDataSetState TDataSet::SetTempState(TDataSetState value) {
  const TDataSetState old = state_;
  state_ = value;
  return old;
}

void TDataSet::RestoreState(TDataSetState value) {
  state_ = value;
}

void TDataSet::CheckActive() const {
  if (state_ == dsInactive) DatabaseError(kDataSetClosed);
}

void TDataSet::CheckInactive() const {
  if (state_ != dsInactive) DatabaseError(kDataSetOpen);
}

void TDataSet::CheckCanModify() {
  if (!GetCanModify()) DatabaseError(kDataSetReadOnly);
}

void TDataSet::DisableControls() {
  // Calls nest; only the outermost one records the state that EnableControls later compares with.
  if (disableCount_ == 0) {
    disableState_ = state_;
    enableEvent_ = deDataSetChange;
  }
  ++disableCount_;
}

void TDataSet::EnableControls() {
  if (disableCount_ == 0) return;
  if (--disableCount_ != 0) return;
  // The last EnableControls makes up for what was held back: a state event if the state differs,
  // then one general event if the dataset was open at both ends.
  if (disableState_ != state_) DataEvent(deUpdateState);
  if (disableState_ != dsInactive && state_ != dsInactive) DataEvent(enableEvent_);
}

void TDataSet::DataEvent(TDataEvent event, const void* info) {
  if (event == deFieldChange && info) {
    TField* field = static_cast<TField*>(const_cast<void*>(info));
    // This part runs even while controls are disabled. A change to a calculated field does not
    // mark the record as modified, so it alone never leads to a post.
    if (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc) modified_ = true;
    if (state_ != dsSetKey && autoCalcFields_ && calcFieldsSize_ > 0 && activeBuffer_)
      GetCalcFields(activeBuffer_);
    if (field->OnChange) field->OnChange(*field);
  }
  if (disableCount_ == 0) {
    for (TDataSource* source : std::vector<TDataSource*>(dataSources_))
      source->DataEvent(event, info);
  } else if ((event == deUpdateState && state_ == dsInactive) || event == deLayoutChange) {
    // Remembers a close or layout change that happened while controls were disabled. If the
    // dataset is closed and reopened in between, both ends show dsBrowse and no state event is
    // sent, but the sources still get deLayoutChange instead of deDataSetChange.
    enableEvent_ = deLayoutChange;
  }
}

void TDataSet::AddDataSource(TDataSource* source) {
  dataSources_.push_back(source);
}

void TDataSet::RemoveDataSource(TDataSource* source) {
  dataSources_.erase(std::remove(dataSources_.begin(), dataSources_.end(), source),
                     dataSources_.end());
}

// --- fields

void TDataSet::FieldNotFound(const std::string& name) {
  DatabaseErrorFmt(kFieldNotFound, name);
}

std::vector<TField*> TDataSet::GetFieldList(const std::string& fieldNames) const {
  std::vector<TField*> list;
  for (const std::string& name : SplitFieldNames(fieldNames)) list.push_back(&FieldByName(name));
  return list;
}

void TDataSet::SetFields(const std::vector<TVariant>& values) {
  // The shorter of the two lists decides: surplus values are ignored, and fields without a value
  // are not touched.
  const size_t n = std::min(values.size(), static_cast<size_t>(fields_.Count()));
  for (size_t i = 0; i < n; ++i) fields_[static_cast<int32_t>(i)].SetAsVariant(values[i]);
}

int32_t TDataSet::ValueFormSize(const TField& field) {
  switch (field.DataType()) {
    case ftDate:
    case ftTime:
    case ftDateTime:
      return 8;
    default:
      return field.DataSize();
  }
}

bool TDataSet::GetConvertedFieldData(const TField& field, void* buffer) {
  // The scratch buffer has at least 8 bytes, the size of a date or time in value form, even if the
  // field's own data is smaller. The caller's buffer is written only when the field has a value to
  // convert.
  std::vector<uint8_t> temp(static_cast<size_t>(std::max(field.DataSize(), 8)), 0);
  const bool result = GetFieldData(field, temp.data());
  if (result) DataConvert(field, temp.data(), buffer, false);
  return result;
}

void TDataSet::SetFieldData(TField& field, const void* buffer, bool nativeFormat) {
  if (nativeFormat || !buffer) return SetFieldData(field, buffer);
  std::vector<uint8_t> temp(static_cast<size_t>(std::max(field.DataSize(), 8)), 0);
  DataConvert(field, buffer, temp.data(), true);
  SetFieldData(field, temp.data());
}

void TDataSet::DataConvert(const TField& field, const void* source, void* dest, bool toNative) {
  (void)toNative;
  std::memcpy(dest, source, static_cast<size_t>(field.DataSize()));
}

std::string TDataSet::GetBlobBytes(TField& field) {
  DatabaseError(FormatMessage(kFieldAccess, field.FieldName(), "Blob"));
}

void TDataSet::SetBlobBytes(TField& field, const std::string& bytes) {
  (void)bytes;
  DatabaseError(FormatMessage(kFieldAccess, field.FieldName(), "Blob"));
}

void TDataSet::InitRecord(TRecordBuffer buffer) {
  InternalInitRecord(buffer);
  ClearCalcFields(buffer);
  SetBookmarkFlag(buffer, bfInserted);
}

void TDataSet::GetCalcFields(TRecordBuffer buffer) {
  if (calcFieldsSize_ <= 0) return;
  // OnCalcFields handlers run under dsCalcFields, and the previous state comes back even when a
  // handler throws; otherwise the dataset would be stuck in the temporary state.
  const TDataSetState saved = SetTempState(dsCalcFields);
  try {
    CalculateFields(buffer);
  } catch (...) {
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
}

void TDataSet::CalculateFields(TRecordBuffer buffer) {
  calcBuffer_ = buffer;
  ClearCalcFields(buffer);
  Notify(OnCalcFields, *this);
}

// --- cursor

bool TDataSet::FetchNext() {
  // The record is read into the spare buffer and swapped in only on success, so a failed fetch
  // leaves the active record as it was. FetchPrior works the same way.
  if (GetRecord(tempBuffer_, gmNext, true) != grOK) return false;
  std::swap(activeBuffer_, tempBuffer_);
  recordFetched_ = true;
  cursorInSync_ = true;
  return true;
}

bool TDataSet::FetchPrior() {
  if (GetRecord(tempBuffer_, gmPrior, true) != grOK) return false;
  std::swap(activeBuffer_, tempBuffer_);
  recordFetched_ = true;
  cursorInSync_ = true;
  return true;
}

// Forgets the active record but keeps the memory; the buffers are reused by the next fetch.
void TDataSet::ClearBuffers() {
  recordFetched_ = false;
  cursorInSync_ = false;
  bof_ = eof_ = true;
}

void TDataSet::UpdateCursorPos() {
  // During an insert the active buffer holds a new record that has no position yet, so there is
  // nothing to move the cursor to.
  if (!cursorInSync_ && recordFetched_ && state_ != dsInsert) {
    InternalSetToRecord(activeBuffer_);
    cursorInSync_ = true;
  }
}

void TDataSet::First() {
  CheckBrowseMode();
  Notify(BeforeScroll, *this);
  ClearBuffers();
  InternalFirst();
  // ClearBuffers has set both flags, so if no record is found the dataset correctly shows bof and
  // eof together.
  if (FetchNext()) {
    bof_ = true;
    eof_ = false;
  }
  DataEvent(deDataSetChange);
  Notify(AfterScroll, *this);
}

void TDataSet::Last() {
  CheckBrowseMode();
  Notify(BeforeScroll, *this);
  ClearBuffers();
  InternalLast();
  if (FetchPrior()) {
    bof_ = false;
    eof_ = true;
  }
  DataEvent(deDataSetChange);
  Notify(AfterScroll, *this);
}

int32_t TDataSet::MoveBy(int32_t distance) {
  CheckBrowseMode();
  int32_t moved = 0;
  Notify(BeforeScroll, *this);
  // Moving further past an end already reached raises BeforeScroll only and returns 0.
  if ((distance > 0 && !eof_) || (distance < 0 && !bof_)) {
    bof_ = eof_ = false;
    UpdateCursorPos();
    while (distance > 0) {
      // eof_ comes from a failed fetch, not from arriving at the last record. MoveBy(5) from the
      // first of 3 records fetches twice, fails on the third try, sets eof_, stays on the last
      // record and returns 2.
      if (!FetchNext()) {
        eof_ = true;
        break;
      }
      --distance;
      ++moved;
    }
    while (distance < 0) {
      if (!FetchPrior()) {
        bof_ = true;
        break;
      }
      ++distance;
      --moved;
    }
    if (moved != 0) DataEvent(deDataSetScroll, &moved);
    Notify(AfterScroll, *this);
  }
  return moved;
}

// Reads the active record again after the data or position changed. With exact, a missing current
// record raises kRecordNotFound. Without it, the next record and then the prior one are tried, so
// after deleting the last row the one before it can become active; if all three fail, the dataset
// is shown as empty.
void TDataSet::Resync(bool exact) {
  if (exact) {
    cursorInSync_ = false;
    if (GetRecord(tempBuffer_, gmCurrent, true) != grOK) DatabaseError(kRecordNotFound);
    std::swap(activeBuffer_, tempBuffer_);
    recordFetched_ = true;
  } else if (GetRecord(tempBuffer_, gmCurrent, false) == grOK ||
             GetRecord(tempBuffer_, gmNext, false) == grOK ||
             GetRecord(tempBuffer_, gmPrior, false) == grOK) {
    std::swap(activeBuffer_, tempBuffer_);
    recordFetched_ = true;
  } else {
    ClearBuffers();
    DataEvent(deDataSetChange);
    return;
  }
  cursorInSync_ = true;
  bof_ = eof_ = false;
  DataEvent(deDataSetChange);
}

void TDataSet::Refresh() {
  CheckBrowseMode();
  Notify(BeforeRefresh, *this);
  UpdateCursorPos();
  InternalRefresh();
  Resync(false);
  Notify(AfterRefresh, *this);
}

// --- bookmarks

TBookmark TDataSet::GetBookmark() {
  TBookmark bookmark;
  // In all other cases the bookmark stays empty, for example on a new or missing record, and
  // GotoBookmark ignores an empty one.
  if (recordFetched_ && state_ != dsInsert && bookmarkSize_ > 0 &&
      GetBookmarkFlag(activeBuffer_) == bfCurrent)
    GetBookmarkData(activeBuffer_, bookmark);
  return bookmark;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  if (bookmark.empty()) return;
  CheckBrowseMode();
  Notify(BeforeScroll, *this);
  InternalGotoBookmark(bookmark);
  Resync(true);
  Notify(AfterScroll, *this);
}

// --- editing

void TDataSet::CheckOperation(const std::function<void()>& operation,
                              const TDataSetErrorEvent& errorEvent) {
  // Repeats until the operation succeeds or the handler gives up. The action starts as daFail, so
  // without a handler the error goes on to the caller; daAbort replaces it with EAbort, and
  // daRetry repositions the cursor and runs the operation again. Exceptions other than
  // EDatabaseError pass straight through.
  for (;;) {
    try {
      UpdateCursorPos();
      operation();
      return;
    } catch (EDatabaseError& e) {
      TDataAction action = daFail;
      if (errorEvent) errorEvent(*this, e, action);
      if (action == daFail) throw;
      if (action == daAbort) Abort();
    }
  }
}

void TDataSet::BeginInsertAppend() {
  // Must come first: it posts or cancels a pending edit, which has to be settled before the active
  // buffer is reused for the new record.
  CheckBrowseMode();
  CheckCanModify();
  Notify(BeforeInsert, *this);
  Notify(BeforeScroll, *this);
}

void TDataSet::EndInsertAppend() {
  SetState(dsInsert);
  try {
    Notify(OnNewRecord, *this);
  } catch (...) {
    UpdateCursorPos();
    SetState(dsBrowse);
    Resync(false);
    throw;
  }
  // Values set by OnNewRecord have marked the record as modified. Clearing that means defaults
  // alone do not count, so CheckBrowseMode cancels an untouched new record instead of posting it.
  modified_ = false;
  DataEvent(deDataSetChange);
  Notify(AfterInsert, *this);
  Notify(AfterScroll, *this);
}

void TDataSet::Insert() {
  BeginInsertAppend();
  UpdateCursorPos();
  InternalInsert();
  // The record shown so far stays where the cursor is; Cancel reads it again.
  InitRecord(activeBuffer_);
  // With no record to insert before, the new one is flagged as standing at the beginning. This has
  // to be tested before recordFetched_ is cleared.
  if (!recordFetched_) SetBookmarkFlag(activeBuffer_, bfBOF);
  recordFetched_ = false;
  bof_ = eof_ = false;
  EndInsertAppend();
}

void TDataSet::Append() {
  BeginInsertAppend();
  ClearBuffers();
  InternalInsert();
  InitRecord(activeBuffer_);
  SetBookmarkFlag(activeBuffer_, bfEOF);
  InternalLast();
  bof_ = eof_ = false;
  EndInsertAppend();
}

void TDataSet::Edit() {
  if (state_ == dsEdit || state_ == dsInsert) return;
  // There is no record to edit, so editing an empty dataset starts an insert.
  if (!recordFetched_) return Insert();
  CheckBrowseMode();
  CheckCanModify();
  Notify(BeforeEdit, *this);
  // Runs before the state changes, so a refused edit leaves the dataset browsing.
  CheckOperation([this] { InternalEdit(); }, OnEditError);
  GetCalcFields(activeBuffer_);
  SetState(dsEdit);
  DataEvent(deRecordChange);
  Notify(AfterEdit, *this);
}

void TDataSet::UpdateRecord() {
  if (state_ != dsEdit && state_ != dsInsert && state_ != dsSetKey) DatabaseError(kNotEditing);
  DataEvent(deUpdateRecord);
}

void TDataSet::InternalPost() {
  for (int32_t i = 0; i < fields_.Count(); ++i) {
    TField& f = fields_[i];
    if (f.Required() && !f.ReadOnly() && f.FieldKind() == fkData && f.IsNull())
      DatabaseErrorFmt(kFieldRequired, f.FieldName());
  }
}

void TDataSet::DoPost() {
  UpdateRecord();
  // UpdateRecord also accepts dsSetKey, but there is no record to write in that state, so this
  // default stops here.
  if (state_ != dsEdit && state_ != dsInsert) return;
  DataEvent(deCheckBrowseMode);
  Notify(BeforePost, *this);
  // If posting fails, the exception leaves before SetState, so the dataset stays in edit or insert
  // mode with the entered values.
  CheckOperation([this] { InternalPost(); }, OnPostError);
  SetState(dsBrowse);
  Resync(false);
  Notify(AfterPost, *this);
}

void TDataSet::Cancel() {
  if (state_ != dsEdit && state_ != dsInsert) return;
  DataEvent(deCheckBrowseMode);
  Notify(BeforeCancel, *this);
  UpdateCursorPos();
  if (state_ == dsEdit) InternalCancel();
  SetState(dsBrowse);
  Resync(false);
  Notify(AfterCancel, *this);
}

void TDataSet::Delete() {
  CheckActive();
  // A record being inserted is not stored yet, so deleting it amounts to cancelling.
  if (state_ == dsInsert || state_ == dsSetKey) return Cancel();
  if (!recordFetched_) DatabaseError(kDataSetEmpty);
  DataEvent(deCheckBrowseMode);
  Notify(BeforeDelete, *this);
  Notify(BeforeScroll, *this);
  CheckOperation([this] { InternalDelete(); }, OnDeleteError);
  SetState(dsBrowse);
  Resync(false);
  Notify(AfterDelete, *this);
  Notify(AfterScroll, *this);
}

void TDataSet::InsertAppendRecord(const std::vector<TVariant>& values, bool append) {
  BeginInsertAppend();
  if (!append) UpdateCursorPos();
  // Keeps the sources from following the short-lived insert state; they get one catch-up event
  // from EnableControls.
  DisableControls();
  try {
    InitRecord(activeBuffer_);
    recordFetched_ = false;
    SetState(dsInsert);
    SetFields(values);
    Notify(BeforePost, *this);
    CheckOperation([this, append] { InternalAddRecord(activeBuffer_, append); }, OnPostError);
  } catch (...) {
    // Unlike a failed Post, a failure here, including one raised in BeforePost, drops the new
    // record and returns to browsing.
    SetState(dsBrowse);
    Resync(false);
    EnableControls();
    throw;
  }
  SetState(dsBrowse);
  Resync(false);
  EnableControls();
  Notify(AfterPost, *this);
  Notify(AfterScroll, *this);
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode);
  switch (state_) {
    case dsEdit:
    case dsInsert:
      // Comes before the test of modified_, because sources answering deUpdateRecord may still
      // write values into fields and so set the flag.
      UpdateRecord();
      if (modified_)
        Post();
      else
        Cancel();
      break;
    case dsSetKey:
      Post();
      break;
    default:
      break;
  }
}

bool TDataSet::IsLinkedTo(TDataSource* source) const {
  // The limit of 1000 steps ends the walk if the masters form a circle that does not include this
  // dataset; the answer is then false.
  for (int guard = 0; source && guard < 1000; ++guard) {
    TDataSet* dataSet = source->DataSet();
    if (!dataSet) return false;
    if (dataSet == this) return true;
    source = dataSet->GetDataSource();
  }
  return false;
}

// --- searching and filtering hooks

bool TDataSet::Locate(const std::string& keyFields, const TVariant& keyValues,
                      TLocateOptions options) {
  // Wraps the single value in a list, so a descendant needs to override only the list form to
  // serve both.
  return Locate(keyFields, std::vector<TVariant>{keyValues}, options);
}

bool TDataSet::Locate(const std::string&, const std::vector<TVariant>&, TLocateOptions) {
  return false;
}

TVariant TDataSet::Lookup(const std::string&, const std::vector<TVariant>&, const std::string&) {
  return TNull{};
}

bool TDataSet::FindRecord(bool, bool) {
  return false;
}

// Stores the flag only; this default neither refetches records nor notifies the sources.
void TDataSet::SetFiltered(bool value) {
  filtered_ = value;
}

void TDataSet::SetFilterText(const std::string& text) {
  filterText_ = text;
}

void TDataSet::SetFilterOptions(TFilterOptions options) {
  filterOptions_ = options;
}

}  // namespace framework
