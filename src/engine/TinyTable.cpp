// The table dataset: open and close, the cursor over the view list, record
// reads and writes through the table object, and key searches.
#include "engine/TinyTable.h"

#include <algorithm>
#include <cstring>

#include "engine/DatabaseError.h"
#include "engine/EngineMessages.h"
#include "engine/TinyDatabase.h"
#include "engine/TinySession.h"
#include "engine/TinyTableIO.h"

namespace engine {

using framework::TRecordBuffer;

// The locale is fixed at construction: a table created before the platform services are set keeps
// the user locale.
TTinyTable::TTinyTable(framework::TComponent* owner)
    : TTDEDataSet(owner),
      masterLink_(std::make_unique<framework::TMasterDataLink>(this)),
      locale_(Sessions().Services() ? &Sessions().Services()->Locale : &platform::UserLocale()),
      filterParser_(std::make_unique<TFilterParser>(static_cast<TFilterDataset&>(*this), *locale_,
                                                    SessionsClock())) {
  masterLink_->OnMasterChange = [this] {
    if (Active()) MasterChanged();
  };
  masterLink_->OnMasterDisable = [this] {
    if (Active()) MasterDisabled();
  };
}

TTinyTable::~TTinyTable() {
  // Closing has to happen here: once this destructor ends, virtual calls no longer reach this
  // class's InternalClose. Errors are swallowed because a destructor must not throw.
  try {
    Close();
  } catch (...) {
  }
  masterLink_->SetDataSource(nullptr);
}

// --- properties

void TTinyTable::SetTableName(const std::string& value) {
  if (value == tableName_) return;
  CheckInactive();
  tableName_ = value;
  DataEvent(framework::dePropertyChange);
}

void TTinyTable::SetDatabaseName(const std::string& value) {
  if (value == DatabaseName()) return;
  TTDEDataSet::SetDatabaseName(value);
  tableName_.clear();
  indexName_.clear();
}

void TTinyTable::SetReadOnly(bool value) {
  CheckInactive();
  readOnly_ = value;
}

void TTinyTable::SetIndexName(const std::string& value) {
  // While closed the name is only stored, and InternalOpen resolves it. On an open table
  // SelectIndex replaces recList_ as a whole, so the master link is applied again before First.
  if (!Active()) {
    indexName_ = value;
    if (value.empty()) indexIdx_ = -1;
    return;
  }
  CheckBrowseMode();
  indexName_ = value;
  SelectIndex();
  if (masterLink_->Active() && !masterLink_->Fields().empty()) MasterChanged();
  First();
}

void TTinyTable::DoAfterOpen() {
  if (masterLink_->Active() && !masterLink_->Fields().empty()) MasterChanged();
  if (Filtered()) ActivateFilters();
  TTDEDataSet::DoAfterOpen();
}

void TTinyTable::SetMasterSource(framework::TDataSource* source) {
  if (source && IsLinkedTo(source)) DatabaseError(msg::kCircularDataLink);
  masterLink_->SetDataSource(source);
}

void TTinyTable::SetMasterFields(const std::string& fields) {
  const std::string old = masterLink_->FieldNames();
  try {
    masterLink_->SetFieldNames(fields);
  } catch (...) {
    masterLink_->SetFieldNames(old);
    throw;
  }
}

// --- open and close

void TTinyTable::InternalInitFieldDefs() {
  FieldDefs().Clear();
  TTinyFieldDefs& defs = tableIO_->FieldDefs();
  for (int32_t i = 0; i < defs.Count(); ++i) {
    const TTinyFieldDef& def = defs.Items(i);
    FieldDefs().Add(def.Name(), static_cast<TFieldType>(def.FieldType),
                    IsStringType(def.FieldType) ? def.FieldSize : 0, false);
  }
  FieldDefs().Updated = true;
}

void TTinyTable::InternalOpen() {
  TTinyTableIO* table = Database()->FindTableIO(tableName_);
  if (!table) DatabaseErrorFmt(msg::kTableNotFound, tableName_);
  // tableIO_ is set only after Open succeeds, so InternalClose does not close a table this dataset
  // failed to open.
  table->Open();
  tableIO_ = table;
  recList_.Clear();
  curRec_ = -1;
  SetBookmarkSize(4);
  canModifyFlag_ = true;
  InternalInitFieldDefs();
  if (DefaultFields()) CreateFields();
  BindFields(true);

  indexDefs_.Clear();
  TTinyIndexDefs& indexes = table->IndexDefs();
  for (int32_t i = 0; i < indexes.Count(); ++i) {
    const TTinyIndexDef& def = indexes.Items(i);
    std::string fields;
    for (int32_t f : def.FieldIdxes) {
      // Field indexes outside the table are passed over. With fields ID, Name and City, FieldIdxes
      // {0, 2} gives "ID,City".
      if (f < 0 || f >= table->FieldDefs().Count()) continue;
      if (!fields.empty()) fields += ",";
      fields += table->FieldDefs().Items(f).Name();
    }
    // The option bits are the same on both sides.
    indexDefs_.Add(def.Name(), fields, def.Options & 0x0F);
  }
  indexDefs_.Updated = true;
  SelectIndex();
  ComputeLayout();

  fieldBuffers_.Clear();
  for (int32_t i = 0; i < FieldDefs().Count(); ++i) {
    // The items start with null data pointers; BuffersOver points them into a record buffer before
    // use. A field without a field object is marked inactive.
    const framework::TFieldDef& def = FieldDefs().Items(i);
    TFieldBufferItem& item = IsBlobType(def.DataType)
                                 ? fieldBuffers_.AddBlob(nullptr, def.DataType)
                                 : fieldBuffers_.Add(nullptr, def.DataType, FieldDataSize(i + 1));
    item.Active = Fields().FieldByNumber(i + 1) != nullptr;
  }
  AllocKeyBuffers();
  hasBlobs_ = false;
  for (int32_t i = 0; i < FieldDefs().Count(); ++i)
    hasBlobs_ = hasBlobs_ || IsBlobType(FieldDefs().Items(i).DataType);
  DropReadAhead();
  // No position equals -2 + 1, so the first read is not taken as sequential: reading position 0
  // goes alone, and reading position 1 after it starts a read-ahead run.
  lastReadPos_ = -2;
  // scratch_ doubles as the switch for read-ahead: without it, as for tables with blob fields,
  // ReadRecordAt and KeepPostedRecord skip the cache.
  if (!hasBlobs_) scratch_ = AllocRecordBuffer();
}

void TTinyTable::InternalClose() {
  FreeKeyBuffers();
  if (scratch_) FreeRecordBuffer(scratch_);
  DropReadAhead();
  ahead_.clear();
  if (tableIO_) tableIO_->Close();
  tableIO_ = nullptr;
  recList_.Clear();
  fieldBuffers_.Clear();
  if (DefaultFields())
    DestroyFields();
  else
    BindFields(false);
  curRec_ = -1;
  canModifyFlag_ = false;
  rangeActive_ = false;
  keyFieldCount_ = 0;
}

int32_t TTinyTable::FindIndexIdx(const std::string& indexName) const {
  if (!tableIO_ || indexName.empty()) return -1;
  return tableIO_->IndexDefs().IndexOf(indexName);
}

void TTinyTable::SelectIndex() {
  // An unknown or empty name falls back to the primary index. List 0 is the one without an index,
  // so index i sits at i + 1 and an indexIdx_ of -1 lands on 0. listsVersion_ records which state
  // of the lists recList_ was taken from; OnAppend, OnMove and ResyncViewAfterReload compare
  // against it.
  indexIdx_ = FindIndexIdx(indexName_);
  if (indexIdx_ < 0) indexIdx_ = tableIO_->GetPrimaryIndexIdx();
  recList_ = tableIO_->IndexLists(indexIdx_ + 1);
  listsVersion_ = tableIO_->ListsVersion();
  canModifyFlag_ = true;
}

// --- records

TFieldBuffers& TTinyTable::BuffersOver(TRecordBuffer buffer) {
  // One shared set of items is pointed at the given buffer, so the result holds only until the
  // next call with another buffer. Field numbers count from 1, offsets from 0.
  const TIntegerAry& offsets = FieldBufOffsets();
  for (int32_t i = 0; i < fieldBuffers_.Count(); ++i) {
    TFieldBufferItem& item = fieldBuffers_.Items(i);
    item.Buffer = item.IsBlob() ? static_cast<void*>(BlobStreamIn(buffer, i + 1))
                                : static_cast<void*>(buffer + offsets[static_cast<size_t>(i)]);
  }
  return fieldBuffers_;
}

void TTinyTable::ReadRecordData(TRecordBuffer buffer, int32_t pos) {
  ReadRecordAt(buffer, pos);
}

int32_t TTinyTable::ReadRecordAt(TRecordBuffer buffer, int32_t pos) {
  const int32_t count = recList_.Count();
  if (pos < 0 || pos >= count) return -1;
  const size_t size = static_cast<size_t>(RecDataSize());
  // A cached record is served only if three things hold: the lists have not been reloaded, the
  // position lies in the cached window, and the record at that position still has the RecIndex it
  // was cached under. The last test catches changes that shift the view without a reload.
  if (scratch_) {
    if (aheadVersion_ != tableIO_->ListsVersion()) DropReadAhead();
    const int32_t slot = pos - aheadFirst_;
    if (slot >= 0 && slot < aheadCount_) {
      const int32_t recIndex = recList_.At(pos).RecIndex;
      if (aheadRecIndex_[static_cast<size_t>(slot)] == recIndex) {
        std::memcpy(buffer, ahead_.data() + static_cast<size_t>(slot) * size, size);
        lastReadPos_ = pos;
        return recIndex;
      }
    }
    // Two reads in a row at neighbouring positions count as a sequential scan. The run length
    // comes from the record size, within fixed limits, and stops at the end of the view: at
    // position 5 of 8 no more than 3 records are fetched. The max with 1 guards the division
    // against a record size of 0.
    if (pos == lastReadPos_ + 1 && count - pos > 1) {
      const int32_t run =
          std::clamp(kReadAheadBytes / std::max(RecDataSize(), 1), kReadAheadMin, kReadAheadMax);
      const int32_t n = std::min(run, count - pos);
      ahead_.resize(static_cast<size_t>(n) * size);
      aheadRecIndex_.assign(static_cast<size_t>(n), -1);
      aheadFirst_ = pos;
      aheadCount_ = 0;
      aheadVersion_ = tableIO_->ListsVersion();
      // Each record is read into scratch_ and copied to its slot. aheadCount_ follows the last
      // record delivered, so a run that ends early leaves a shorter window; if nothing arrived,
      // the single read below takes over.
      tableIO_->ReadRecordsData(BuffersOver(scratch_), recList_, pos, n, [&](int32_t at) {
        const int32_t i = at - pos;
        if (i < 0 || i >= n) return false;
        std::memcpy(ahead_.data() + static_cast<size_t>(i) * size, scratch_, size);
        aheadRecIndex_[static_cast<size_t>(i)] = recList_.At(at).RecIndex;
        aheadCount_ = i + 1;
        return true;
      });
      if (aheadCount_ > 0) {
        std::memcpy(buffer, ahead_.data(), size);
        lastReadPos_ = pos;
        return aheadRecIndex_[0];
      }
    }
  }
  tableIO_->ReadRecordData(BuffersOver(buffer), recList_, pos);
  lastReadPos_ = pos;
  return recList_.At(pos).RecIndex;
}

// Caches the record just appended, so showing it needs no read from the table. An indexed insert
// leaves curRec_ on it, while an append without an index adds it at the end and leaves curRec_
// alone; hence the two places looked at. If it is at neither, nothing is cached.
void TTinyTable::KeepPostedRecord(TRecordBuffer buffer, int32_t recIndex) {
  DropReadAhead();
  if (!scratch_ || recIndex < 0) return;
  const int32_t count = recList_.Count();
  int32_t pos = -1;
  if (curRec_ >= 0 && curRec_ < count && recList_.At(curRec_).RecIndex == recIndex)
    pos = curRec_;
  else if (count > 0 && recList_.At(count - 1).RecIndex == recIndex)
    pos = count - 1;
  if (pos < 0) return;
  const size_t size = static_cast<size_t>(RecDataSize());
  ahead_.resize(std::max(ahead_.size(), size));
  std::memcpy(ahead_.data(), buffer, size);
  aheadRecIndex_.assign(1, recIndex);
  aheadFirst_ = pos;
  aheadCount_ = 1;
  aheadVersion_ = tableIO_->ListsVersion();
}

framework::TGetResult TTinyTable::GetRecord(TRecordBuffer buffer, framework::TGetMode mode,
                                            bool doCheck) {
  const int32_t count = recList_.Count();
  if (count == 0) return framework::grEOF;
  framework::TGetResult result = framework::grOK;
  switch (mode) {
    case framework::gmCurrent:
      if (curRec_ < 0 || curRec_ >= count) result = framework::grError;
      break;
    case framework::gmNext:
      // The cursor stays put at either end: gmNext on the last record returns grEOF and keeps
      // curRec_. From -1, gmNext moves to 0.
      if (curRec_ < count - 1)
        ++curRec_;
      else
        result = framework::grEOF;
      break;
    case framework::gmPrior:
      if (curRec_ > 0)
        --curRec_;
      else
        result = framework::grBOF;
      break;
  }
  if (result == framework::grOK) {
    const int32_t recIndex = ReadRecordAt(buffer, curRec_);
    SetBookmarkFlag(buffer, framework::bfCurrent);
    // The bookmark holds the record index rather than the view position, so it still finds the
    // record after inserts or under another sort order.
    std::memcpy(buffer + BookmarkOffset(), &recIndex, 4);
    GetCalcFields(buffer);
  } else if (result == framework::grError && doCheck) {
    DatabaseError(msg::kNoRecord);
  }
  return result;
}

int32_t TTinyTable::ViewPosOf(int32_t recIndex) const {
  int32_t found = -1;
  recList_.ForEach([&](int32_t pos, const TRecordRef& ref) {
    if (ref.RecIndex != recIndex) return true;
    found = pos;
    return false;
  });
  return found;
}

void TTinyTable::InternalGotoBookmark(const framework::TBookmark& bookmark) {
  int32_t recIndex = -1;
  // A bookmark shorter than four bytes leaves -1, which matches no record and ends in the error.
  if (bookmark.size() >= 4) std::memcpy(&recIndex, bookmark.data(), 4);
  const int32_t pos = ViewPosOf(recIndex);
  if (pos < 0) DatabaseError(msg::kBookmarkNotFound);
  curRec_ = pos;
}

void TTinyTable::InternalSetToRecord(TRecordBuffer buffer) {
  framework::TBookmark bookmark;
  GetBookmarkData(buffer, bookmark);
  InternalGotoBookmark(bookmark);
}

int32_t TTinyTable::GetRecNo() {
  UpdateCursorPos();
  if (recList_.Count() == 0) return 0;
  if (curRec_ == -1) return 1;
  return curRec_ + 1;
}

void TTinyTable::SetRecNoValue(int32_t value) {
  CheckBrowseMode();
  // Record numbers start at 1; 0 and below name no record.
  if (value < 1 || value > recList_.Count() || value == GetRecNo()) return;
  Notify(BeforeScroll, *this);
  curRec_ = value - 1;
  Resync(true);
  Notify(AfterScroll, *this);
}

int32_t TTinyTable::GetRecordCount() {
  return recList_.Count();
}

bool TTinyTable::GetCanModify() {
  TTinyDatabase* db = Database();
  return canModifyFlag_ && !readOnly_ && db && !db->ReadOnly() && db->FileIO() &&
         !db->FileIO()->FileIsReadOnly();
}

bool TTinyTable::FlushFlag() const {
  return Database() && Database()->FlushOnWrite();
}

// --- writes

int32_t TTinyTable::PartialInsertPos(TRecordBuffer buffer) {
  int32_t state = kSearchEmpty;
  const int32_t result =
      tableIO_->SearchIndexExact(BuffersOver(buffer), recList_, false, 0, state, indexIdx_);
  // The search reports where it stopped and on which side the new key falls. With keys 10, 20, 30
  // and a new 25, stopping at 30 (position 2) with kSearchBefore gives 2; stopping at 20 (position
  // 1) with another state gives 1 + 1 = 2.
  if (state == kSearchEmpty) return 0;
  return state == kSearchBefore ? result : result + 1;
}

void TTinyTable::OnAppend(int32_t indexIdx, int32_t pos, const TRecordRef& ref,
                          TRecordBuffer buffer) {
  // After a reload of the table's lists the positions describe lists this
  // view is no copy of; the view is rebuilt once the write is done.
  if (tableIO_->ListsVersion() != listsVersion_ || indexIdx != indexIdx_) return;
  if (indexIdx == -1) {
    recList_.PushBack(ref);
    return;
  }
  // A position in the table's full list fits the view only when the view is the whole list; a
  // partial one needs its own search.
  const int32_t at = ViewIsPartial() ? PartialInsertPos(buffer) : pos;
  recList_.Insert(at, ref);
  curRec_ = at;
}

void TTinyTable::OnMove(int32_t indexIdx, int32_t oldPos, int32_t newPos, TRecordBuffer buffer) {
  if (tableIO_->ListsVersion() != listsVersion_ || indexIdx != indexIdx_) return;
  if (!ViewIsPartial()) {
    // newPos counts the list with the record still in it. Moving B in A B C D from 1 to 3 leaves A
    // C D after the erase, so it goes in at 2: A C B D.
    if (oldPos < newPos) --newPos;
    const TRecordRef ref = recList_.At(oldPos);
    recList_.Erase(oldPos);
    recList_.Insert(newPos, ref);
    curRec_ = newPos;
    return;
  }
  // The posted record is the current one. It is taken out before the search so that the search
  // does not meet its old entry.
  const TRecordRef ref = recList_.At(curRec_);
  recList_.Erase(curRec_);
  const int32_t at = PartialInsertPos(buffer);
  recList_.Insert(at, ref);
  curRec_ = at;
}

bool TTinyTable::ResyncViewAfterReload(int32_t recIndex) {
  if (tableIO_->ListsVersion() == listsVersion_) return false;
  const int32_t oldPos = curRec_;
  SelectIndex();
  const int32_t pos = recIndex >= 0 ? ViewPosOf(recIndex) : -1;
  // If the record is gone the cursor stays near its old place: old position 9 in a view of 5
  // becomes 4, and an empty view gives -1.
  curRec_ = pos >= 0 ? pos : std::min(oldPos, recList_.Count() - 1);
  return true;
}

void TTinyTable::PostBuffer(TRecordBuffer buffer, bool modify) {
  DropReadAhead();
  TFieldBuffers& buffers = BuffersOver(buffer);
  const bool flush = FlushFlag();
  if (modify) {
    const int32_t recIndex = recList_.At(curRec_).RecIndex;
    const int32_t physPos = tableIO_->PhysicalPosOf(recIndex);
    if (physPos < 0) DatabaseError(msg::kBadRecordPosition);
    tableIO_->ModifyRecordData(
        buffers, physPos,
        [this, buffer](int32_t idx, int32_t oldPos, int32_t newPos) {
          OnMove(idx, oldPos, newPos, buffer);
        },
        flush);
    ResyncViewAfterReload(recIndex);
  } else {
    // The callback hands out the new RecIndex while the append runs. KeepPostedRecord comes after
    // the resync because it needs the final position and list version.
    int32_t appended = -1;
    tableIO_->AppendRecordData(
        buffers, flush, [this, buffer, &appended](int32_t idx, int32_t pos, const TRecordRef& ref) {
          appended = ref.RecIndex;
          OnAppend(idx, pos, ref, buffer);
        });
    ResyncViewAfterReload(appended);
    KeepPostedRecord(buffer, appended);
  }
}

void TTinyTable::InternalPost() {
  TTDEDataSet::InternalPost();
  PostBuffer(ActiveBuffer(), State() == framework::dsEdit);
}

void TTinyTable::InternalAddRecord(TRecordBuffer buffer, bool append) {
  if (append) InternalLast();
  PostBuffer(buffer, false);
}

void TTinyTable::InternalDelete() {
  const int32_t count = recList_.Count();
  if (curRec_ < 0 || curRec_ >= count) DatabaseError(msg::kNoRecord);
  const int32_t recIndex = recList_.At(curRec_).RecIndex;
  // The following record is remembered before the delete, because a reload may replace the lists
  // and with them the positions. Without a reload the erase itself moves the next record under
  // curRec_; deleting the last of three steps back to 1, and deleting the only record gives -1.
  const int32_t nextIndex = curRec_ + 1 < count ? recList_.At(curRec_ + 1).RecIndex : -1;
  const int32_t physPos = tableIO_->PhysicalPosOf(recIndex);
  if (physPos < 0) DatabaseError(msg::kBadRecordPosition);
  DropReadAhead();
  tableIO_->DeleteRecordData(physPos, FlushFlag());
  if (ResyncViewAfterReload(nextIndex)) {
    if (nextIndex < 0 || ViewPosOf(nextIndex) < 0) curRec_ = recList_.Count() - 1;
    return;
  }
  recList_.Erase(curRec_);
  if (curRec_ >= recList_.Count()) --curRec_;
}

void TTinyTable::DoPost() {
  TTDEDataSet::DoPost();
  if (State() == framework::dsSetKey) {
    DataEvent(framework::deCheckBrowseMode);
    SetState(framework::dsBrowse);
    DataEvent(framework::deDataSetChange);
  }
}

// --- key searches

bool TTinyTable::FindKey(const std::string& indexName,
                         const std::vector<framework::TVariant>& values) {
  CheckActive();
  const int32_t idx = FindIndexIdx(indexName);
  if (idx < 0) DatabaseErrorFmt(msg::kInvalidIndexName, indexName);
  CheckBrowseMode();
  const TTinyIndexDef& index = tableIO_->IndexDefs().Items(idx);
  const int32_t fieldCount = static_cast<int32_t>(index.FieldIdxes.size());
  // Fewer values than index fields search by the leading fields: one value for a two-field index
  // gives a count of 1, and the second field is cleared. Surplus values are ignored.
  keyFieldCount_ = std::min(static_cast<int32_t>(values.size()), fieldCount);
  SetKeyBuffer(KeyBuffers(kiLookup));
  const framework::TDataSetState saved = SetTempState(framework::dsSetKey);
  try {
    InternalInitRecord(KeyBuffer());
    for (int32_t i = 0; i < fieldCount; ++i) {
      framework::TField* field =
          Fields().FieldByNumber(index.FieldIdxes[static_cast<size_t>(i)] + 1);
      if (!field) continue;
      if (i < static_cast<int32_t>(values.size()))
        field->SetAsVariant(values[static_cast<size_t>(i)]);
      else
        field->Clear();
    }
  } catch (...) {
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
  return GotoKey(indexName);
}

bool TTinyTable::GotoKey(const std::string& indexName) {
  CheckActive();
  const int32_t idx = FindIndexIdx(indexName);
  if (idx < 0) DatabaseErrorFmt(msg::kInvalidIndexName, indexName);
  CheckBrowseMode();
  Notify(BeforeScroll, *this);
  CursorPosChanged();
  // Searches the table's full list of the index, not the view, so a hit may be a record the view
  // does not hold; the function then returns false. A miss leaves curRec_ as it was.
  const TIndexList& list = tableIO_->ListOfIndex(idx);
  int32_t state = kSearchEmpty;
  const framework::TDataSetState saved = SetTempState(framework::dsSetKey);
  int32_t pos;
  try {
    pos = tableIO_->SearchIndexBound(BuffersOver(KeyBuffer()), list, false, keyFieldCount_, state,
                                     true, idx);
  } catch (...) {
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
  if (state != kSearchFound || pos < 0 || pos >= list.Count()) return false;
  const int32_t recIndex = list.At(pos).RecIndex;
  // The found position is the view position when the view is the whole list
  // of the searched index; otherwise the record is looked for in the view.
  int32_t viewPos = -1;
  if (idx == indexIdx_ && !ViewIsPartial() && pos < recList_.Count() &&
      recList_.At(pos).RecIndex == recIndex)
    viewPos = pos;
  else
    viewPos = ViewPosOf(recIndex);
  if (viewPos < 0) return false;
  curRec_ = viewPos;
  Resync(true);
  Notify(AfterScroll, *this);
  return true;
}

}  // namespace engine
