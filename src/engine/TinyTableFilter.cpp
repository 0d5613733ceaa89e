// The table dataset's searches and narrowed views: Locate and Lookup by any
// fields, record acceptance by handler and filter expression, applying and
// removing filters, find-first/next/prior/last, the master range and refresh.
#include <cmath>
#include <functional>

#include "engine/DatabaseError.h"
#include "engine/EngineMessages.h"
#include "engine/TinyDatabase.h"
#include "engine/TinySession.h"
#include "engine/TinyTable.h"
#include "engine/TinyTableIO.h"

namespace engine {

using framework::TDataSetState;
using framework::TField;
using framework::TRecordBuffer;
using framework::TVariant;

namespace {

// The hook lives in a function-local static, built on first use, so SetHourGlassHook can be called
// even during the static initialization of another source file.
std::function<void(bool)>& HourGlassHook() {
  static std::function<void(bool)> hook;
  return hook;
}

// Restores a temporary dataset state when it goes out of scope.
class TempState {
 public:
  TempState(std::function<void(TDataSetState)> restore, TDataSetState saved)
      : restore_(std::move(restore)), saved_(saved) {}
  // Runs on each way out of the scope, exceptions included, so a raising event handler or field
  // conversion cannot leave the dataset in the temporary state.
  ~TempState() { restore_(saved_); }
  // Copying is disabled because each copy would restore the saved state once more, at a time of
  // its own.
  TempState(const TempState&) = delete;
  TempState& operator=(const TempState&) = delete;

 private:
  std::function<void(TDataSetState)> restore_;
  TDataSetState saved_;
};

}  // namespace

void SetHourGlassHook(std::function<void(bool busy)> hook) {
  HourGlassHook() = std::move(hook);
}

void TTinyTable::SetLocale(const platform::Locale& locale) {
  locale_ = &locale;
  // The parser takes its locale at construction, so it is replaced as a whole. References obtained
  // from FilterParser() earlier dangle after this, and the new parser holds no expression until
  // ActivateFilters, FindRecord or SetFilterText parses one.
  filterParser_ = std::make_unique<TFilterParser>(static_cast<TFilterDataset&>(*this), *locale_);
}

// --- the parser's view of the fields

TFilterField TTinyTable::FilterField(std::string_view name) {
  const TField& field = FieldByName(std::string(name));
  TFilterField f;
  if (field.FieldNo() < 1) return f;  // a calculated field has no place in the data area
  // Field numbers count from 1 and the parser's indexes from 0: field number 3 becomes index 2.
  // FilterBlobText converts the other way.
  f.Index = field.FieldNo() - 1;
  f.FieldType = static_cast<TFieldType>(FieldType(field.FieldNo()));
  f.DataSize = FieldDataSize(field.FieldNo());
  return f;
}

int32_t TTinyTable::FilterFieldOffset(int32_t fieldIndex) {
  return FieldBufOffsets().at(static_cast<size_t>(fieldIndex));
}

const uint8_t* TTinyTable::FilterRecordBuffer() {
  TRecordBuffer buffer = nullptr;
  return GetActiveRecBuf(buffer) ? buffer : nullptr;
}

void TTinyTable::FilterBlobText(int32_t fieldIndex, std::string& text) {
  text.clear();
  TRecordBuffer buffer = nullptr;
  if (!GetActiveRecBuf(buffer)) return;
  TOptimBlobStream* stream = BlobStreamIn(buffer, fieldIndex + 1);
  if (!stream) return;
  // Size() must come before Memory(), because the pointer is only meaningful once the blob has
  // been fetched.
  const int64_t size = stream->Size();  // fetches the blob
  const char* bytes = reinterpret_cast<const char*>(stream->Memory());
  // The text ends at the first zero byte, or at the blob's size when it has none: five bytes "ab",
  // 0, "cd" give "ab".
  text.assign(bytes, strnlen(bytes, static_cast<size_t>(size)));
}

// --- record acceptance and filters

bool TTinyTable::RecordAccepted() {
  // Handler and expression must both accept, and a record refused by the handler is not evaluated
  // at all. With neither present each record passes. Evaluate uses the expression parsed last, so
  // callers parse Filter() before their loop.
  bool accept = true;
  if (OnFilterRecord) OnFilterRecord(*this, accept);
  if (accept && !Filter().empty()) accept = filterParser_->Evaluate(FilterOptions());
  return accept;
}

// Narrows the view as it stands, not the index's full list. A caller that wants rejected records
// reconsidered must rebuild the view first, as DeactivateFilters and InternalRefresh do through
// SelectIndex.
void TTinyTable::ActivateFilters() {
  const TDataSetState saved = SetTempState(framework::dsFilter);
  TTinySession* session = Database() ? Database()->Session() : nullptr;
  const bool hourGlass = session && session->SQLHourGlass() && HourGlassHook();
  if (hourGlass) HourGlassHook()(true);
  // Shared by the normal and the failing path. The cursor goes to -1 because a position in the old
  // view means nothing in the new one, and a saved dsInactive becomes dsBrowse so that First()
  // runs on a browsing dataset.
  auto finish = [&] {
    if (hourGlass) HourGlassHook()(false);
    RestoreState(saved == framework::dsInactive ? framework::dsBrowse : saved);
    curRec_ = -1;
  };
  try {
    // Parsing precedes any work on the list, so a text that does not parse raises with recList_
    // unchanged.
    if (!Filter().empty()) filterParser_->Parse(Filter());
    TRecordBuffer buffer = TempBuffer();
    SetFilterBuffer(buffer);
    const int32_t count = recList_.Count();
    TIndexList accepted;
    TFieldBuffers& buffers = BuffersOver(buffer);
    // Records that lie one after another come in runs with one lock and read each.
    tableIO_->ReadRecordsData(buffers, recList_, 0, count, [&](int32_t pos) {
      curRec_ = pos;
      if (RecordAccepted()) accepted.PushBack(recList_.At(pos));
      // The percentage comes from the position: record 50 of 200 reports 25. The division is done
      // in floating point, so large positions do not overflow.
      if (OnFilterProgress)
        OnFilterProgress(this, static_cast<int32_t>(std::lround(100.0 * pos / count)));
      return true;
    });
    // The view is replaced only after the run, since recList_ is the list being walked. Accepted
    // entries keep their order, so an equal count means nothing was rejected and the copy can be
    // skipped.
    if (accepted.Count() != count) recList_ = accepted;
  } catch (...) {
    // State and cursor are put right before First() is tried. An error from First() is swallowed
    // so that the caller receives the original exception.
    finish();
    try {
      First();
    } catch (...) {
    }
    throw;
  }
  finish();
  First();
}

void TTinyTable::DeactivateFilters() {
  // Rejected entries are not kept anywhere, so the view is rebuilt from the table's lists instead
  // of being undone step by step.
  SelectIndex();
  curRec_ = -1;
  First();
  canModifyFlag_ = true;
}

void TTinyTable::SetFiltered(bool value) {
  if (!Active()) {
    StoreFiltered(value);
    return;
  }
  CheckBrowseMode();
  if (value != Filtered()) {
    if (value)
      ActivateFilters();
    else
      DeactivateFilters();
    // The flag is stored after the view has changed: if ActivateFilters raises, Filtered() still
    // reports the old value.
    StoreFiltered(value);
  }
  First();
}

void TTinyTable::SetFilterText(const std::string& text) {
  if (Active()) {
    CheckBrowseMode();
    if (!text.empty()) filterParser_->Parse(text);
  }
  const std::string old = Filter();
  StoreFilterText(text);
  if (Active() && Filtered() && text != old) {
    try {
      // The view is widened before it is filtered again. Going from "A > 5" to "A > 3" without
      // this step would leave out a record with A = 4, which the first filter had already removed.
      DeactivateFilters();
      ActivateFilters();
    } catch (...) {
      // A handler can still raise after the text has parsed. The old text is then put back and its
      // view rebuilt; a second failure there is dropped in favour of the first.
      StoreFilterText(old);
      try {
        DeactivateFilters();
        ActivateFilters();
      } catch (...) {
      }
      throw;
    }
  }
}

void TTinyTable::SetFilterOptions(framework::TFilterOptions options) {
  if (Active()) CheckBrowseMode();
  const framework::TFilterOptions old = FilterOptions();
  StoreFilterOptions(options);
  // RecordAccepted evaluates with these options, so a view built under the old ones must be
  // rebuilt. Setting equal options costs no new pass over the records.
  if (Active() && Filtered() && options != old) {
    try {
      DeactivateFilters();
      ActivateFilters();
    } catch (...) {
      StoreFilterOptions(old);
      throw;
    }
  }
}

// Searches the current view with the handler and filter text whether or not Filtered is set, and
// leaves the view itself as it is.
bool TTinyTable::FindRecord(bool restart, bool goForward) {
  CheckBrowseMode();
  Notify(BeforeScroll, *this);
  SetFound(false);
  UpdateCursorPos();
  CursorPosChanged();
  if (!Filter().empty()) filterParser_->Parse(Filter());
  const int32_t count = recList_.Count();
  const int32_t oldRec = curRec_;
  // With 10 records and the cursor at 4, the search starts at 0 for first, 9 for last, 5 for next
  // and 3 for prior. A start outside the view skips the loop and finds nothing.
  int32_t pos = restart ? (goForward ? 0 : count - 1) : (goForward ? curRec_ + 1 : curRec_ - 1);
  const int32_t step = goForward ? 1 : -1;
  bool found = false;
  {
    const TDataSetState saved = SetTempState(framework::dsFilter);
    TempState back([this](TDataSetState s) { RestoreState(s); }, saved);
    TRecordBuffer buffer = ActiveBuffer();
    SetFilterBuffer(buffer);
    for (; pos >= 0 && pos < count; pos += step) {
      ReadRecordData(buffer, pos);
      if (RecordAccepted()) {
        found = true;
        curRec_ = pos;
        break;
      }
    }
    if (!found) curRec_ = oldRec;
  }
  // Needed after a failed search too, because the loop read other records into the active buffer.
  // The temporary state has already ended with the block above.
  if (curRec_ >= 0 && curRec_ < count) Resync(true);
  if (found) Notify(AfterScroll, *this);
  SetFound(found);
  return found;
}

// --- locate and lookup

int32_t TTinyTable::LocatePos(const std::string& keyFields, const std::vector<TVariant>& keyValues,
                              framework::TLocateOptions options) {
  const std::vector<TField*> fields = GetFieldList(keyFields);
  if (fields.empty()) return -1;
  const bool partial = (options & framework::loPartialKey) != 0;
  const bool caseInsensitive = (options & framework::loCaseInsensitive) != 0;
  TRecordBuffer buffer = TempBuffer();
  SetFilterBuffer(buffer);
  const TDataSetState saved = SetTempState(framework::dsFilter);
  TempState back([this](TDataSetState s) { RestoreState(s); }, saved);
  InternalInitRecord(buffer);
  // Writing the values through the fields puts them in the buffer in the form records have, ready
  // for comparison. Fields without a value are cleared and surplus values are ignored.
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i < keyValues.size())
      fields[i]->SetAsVariant(keyValues[i]);
    else
      fields[i]->Clear();
  }

  // An index on exactly these fields, case-blind exactly when asked for texts.
  bool anyText = false;
  for (TField* f : fields) {
    const int32_t t = f->DataType();
    anyText = anyText || t == ftString || t == ftFixedChar || t == ftWideString;
  }
  int32_t indexIdx = -1;
  TTinyIndexDefs& indexes = tableIO_->IndexDefs();
  for (int32_t i = 0; i < indexes.Count() && indexIdx < 0; ++i) {
    const TTinyIndexDef& def = indexes.Items(i);
    if (def.FieldIdxes.size() != fields.size()) continue;
    bool same = true;
    // The order of the fields counts: a search on "A;B" does not use an index on B, A. Index
    // definitions number fields from 0, hence the + 1.
    for (size_t k = 0; k < fields.size() && same; ++k)
      same = fields[k]->FieldNo() == def.FieldIdxes[k] + 1;
    if (!same) continue;
    if (anyText && ((def.Options & tiCaseInsensitive) != 0) != caseInsensitive) continue;
    indexIdx = i;
  }

  TFieldBuffers& buffers = BuffersOver(buffer);
  if (indexIdx >= 0) {
    const TIndexList& list = tableIO_->ListOfIndex(indexIdx);
    int32_t state = kSearchEmpty;
    const int32_t pos = tableIO_->SearchIndexExact(buffers, list, partial, 0, state, indexIdx);
    if (state != kSearchFound || pos < 0 || pos >= list.Count()) return -1;
    // When the view is the whole list of this same index, the position found serves directly, with
    // the record number as a check. Otherwise the record number is looked up in the view.
    if (indexIdx == indexIdx_ && !ViewIsPartial() && pos < recList_.Count() &&
        recList_.At(pos).RecIndex == list.At(pos).RecIndex)
      return pos;
    return ViewPosOf(list.At(pos).RecIndex);
  }
  // No such index: every record of the view, each key field read from the file.
  TMemoryStream stored;
  for (int32_t pos = 0; pos < recList_.Count(); ++pos) {
    const int32_t recIndex = recList_.At(pos).RecIndex;
    bool all = true;
    for (TField* f : fields) {
      const int32_t fieldNo = f->FieldNo();
      if (fieldNo < 1) continue;
      tableIO_->ReadFieldValue(stored, recIndex, fieldNo - 1);
      const uint8_t* key = buffer + FieldBufOffsets()[static_cast<size_t>(fieldNo - 1)];
      const int32_t size = FieldDataSize(fieldNo);
      std::vector<uint8_t> value(stored.Memory(), stored.Memory() + stored.Size());
      // Pads the value with zeros to the larger of field size and stored size, plus one byte. A
      // 4-byte value of a 10-byte field becomes 11 bytes, so comparing over the full size stays
      // inside the vector.
      value.resize(static_cast<size_t>(std::max<int64_t>(size, stored.Size())) + 1, 0);
      if (TTinyTableIO::CompareFieldValue(key, value.data(), FieldType(fieldNo), size, partial,
                                          caseInsensitive) != 0) {
        all = false;
        break;
      }
    }
    if (all) return pos;
  }
  return -1;
}

bool TTinyTable::Locate(const std::string& keyFields, const std::vector<TVariant>& keyValues,
                        framework::TLocateOptions options) {
  CheckActive();
  CheckBrowseMode();
  Notify(BeforeScroll, *this);
  CursorPosChanged();
  const int32_t pos = LocatePos(keyFields, keyValues, options);
  if (pos < 0) return false;
  // Reading comes before the cursor moves, so a read that raises leaves curRec_ where it was.
  ReadRecordData(TempBuffer(), pos);
  curRec_ = pos;
  Resync(true);
  Notify(AfterScroll, *this);
  return true;
}

TVariant TTinyTable::Lookup(const std::string& keyFields, const std::vector<TVariant>& keyValues,
                            const std::string& resultFields) {
  CheckActive();
  CheckBrowseMode();
  CursorPosChanged();
  const int32_t pos = LocatePos(keyFields, keyValues, 0);
  if (pos < 0) return framework::TNull{};
  const std::vector<TField*> results = GetFieldList(resultFields);
  TRecordBuffer buffer = TempBuffer();
  ReadRecordData(buffer, pos);
  const TDataSetState saved = SetTempState(framework::dsCalcFields);
  TempState back([this](TDataSetState s) { RestoreState(s); }, saved);
  CalculateFields(buffer);
  if (results.empty()) return framework::TNull{};
  // The value is taken before the temporary state is restored, since the return expression is
  // evaluated ahead of the destructor of back.
  return results.front()->AsVariant();
}

// --- master and detail

void TTinyTable::MasterChanged() {
  // A range needs key order, so without an active index the master's move has no effect on the
  // view.
  if (!Active() || !tableIO_ || indexIdx_ < 0) return;
  if (Filtered()) SetFiltered(false);
  CheckBrowseMode();
  const std::vector<TField*>& masterFields = masterLink_->Fields();
  const TTinyIndexDef& index = tableIO_->IndexDefs().Items(indexIdx_);
  {
    const TDataSetState saved = SetTempState(framework::dsSetKey);
    TempState back([this](TDataSetState s) { RestoreState(s); }, saved);
    // Both ends of the range receive the same key, which makes it an equality match. Master fields
    // pair with index fields by position, and the shorter list ends the pairing.
    for (int32_t kb : {kiRangeStart, kiRangeEnd}) {
      SetKeyBuffer(KeyBuffers(kb));
      InternalInitRecord(KeyBuffer());
      for (size_t i = 0; i < masterFields.size() && i < index.FieldIdxes.size(); ++i) {
        TField* detail = Fields().FieldByNumber(index.FieldIdxes[i] + 1);
        if (detail) detail->SetAsVariant(masterFields[i]->AsVariant());
      }
    }
  }
  keyFieldCount_ = static_cast<int32_t>(masterFields.size());
  ApplyRange();
  First();
}

void TTinyTable::ApplyRange() {
  const TIndexList& list = tableIO_->ListOfIndex(indexIdx_);
  if (list.Count() == 0) return;
  int32_t state = kSearchEmpty;
  int32_t lower = tableIO_->SearchIndexBound(BuffersOver(KeyBuffers(kiRangeStart)), list, false,
                                             keyFieldCount_, state, true, indexIdx_);
  // A search may stop beside the bound instead of on it. For keys 10, 20, 20, 30 and master value
  // 20 the bounds are 1 and 2; for 25, stopping at 2 and 3 gives lower 3 and upper 2, an empty
  // range.
  if (state == kSearchAfter) ++lower;
  int32_t upper = tableIO_->SearchIndexBound(BuffersOver(KeyBuffers(kiRangeEnd)), list, false,
                                             keyFieldCount_, state, false, indexIdx_);
  if (state == kSearchBefore) --upper;
  TIndexList range;
  for (int32_t p = std::max(lower, 0); p <= upper && p < list.Count(); ++p)
    range.PushBack(list.At(p));
  // The range is cut from the index's full list, so a new master key replaces the previous range
  // instead of narrowing it further.
  recList_ = range;
  rangeActive_ = true;
}

void TTinyTable::MasterDisabled() {
  if (!Active() || !tableIO_) return;
  CheckBrowseMode();
  UpdateCursorPos();
  SelectIndex();
  curRec_ = -1;
  First();
  canModifyFlag_ = true;
  rangeActive_ = false;
  keyFieldCount_ = 0;
  // The filter comes last because it works on the view just widened by SelectIndex.
  if (Filtered()) ActivateFilters();
}

// --- refresh

void TTinyTable::InternalRefresh() {
  SelectIndex();
  if (rangeActive_) {
    if (indexIdx_ < 0) DatabaseError(msg::kNoActiveIndex);
    // The key buffers still hold the range's key, so it is applied again to the fresh list. This
    // must precede the filter: ApplyRange builds from the index's list and would bring rejected
    // records back.
    if (recList_.Count() > 0) ApplyRange();
  }
  if (Filtered()) ActivateFilters();
}

}  // namespace engine
