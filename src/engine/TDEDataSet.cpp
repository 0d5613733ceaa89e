// Record buffers, field data and the date and time record forms of table datasets.
#include "engine/TDEDataSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/DatabaseError.h"
#include "engine/EngineMessages.h"
#include "engine/FieldBuffers.h"
#include "engine/TinyDatabase.h"
#include "engine/TinySession.h"
#include "engine/TinyTableIO.h"
#include "framework/DateTime.h"

namespace engine {

using framework::TRecordBuffer;

namespace {

// Keeps each record in one flat buffer: data fields in definition order, calculated fields, a
// 4-byte bookmark and a flag byte. ComputeLayout sets the offsets the other methods rely on, so it
// must run before buffers are allocated, and the layout must hold until they are freed. A blob
// field's place holds a pointer to a stream owned by the buffer; other fields are copied as raw
// bytes by GetFieldData and SetFieldData. DataConvert translates dates and times between TDateTime
// and the stored forms.
constexpr int32_t kBlobSlotSize = static_cast<int32_t>(sizeof(TOptimBlobStream*));

// Copies the pointer out bytewise, because fields are packed without padding and its place may not
// be aligned.
TOptimBlobStream* LoadStream(const uint8_t* p) {
  TOptimBlobStream* s;
  std::memcpy(&s, p, sizeof s);
  return s;
}

// Out of the way of the field reads, which then need no stack frame of their own.
[[noreturn, gnu::cold, gnu::noinline]] void BlobInRecordBuffer() {
  DatabaseError(msg::kBlobInRecordBuffer);
}

}  // namespace

TTDEDataSet::TTDEDataSet(framework::TComponent* owner) : TTDBDataSet(owner) {}

TTDEDataSet::~TTDEDataSet() = default;

void TTDEDataSet::SetMediumType(TTinyDBMediumType value) {
  // An unchanged value is accepted even on an open dataset, as this test comes before
  // CheckInactive.
  if (value == mediumType_) return;
  CheckInactive();
  mediumType_ = value;
  if (TTinySession* session = Sessions().FindSession(SessionName()))
    if (TTinyDatabase* db = session->FindDatabase(DatabaseName())) db->SetMediumType(value);
}

void TTDEDataSet::SetPassword(const std::string& password) {
  TTinyDatabase* db = DBSession()->OpenDatabase(DatabaseName(), false, this);
  db->SetPassword(password);
}

TTinyDatabase* TTDEDataSet::AcquireDatabase(TTinySession& session) {
  return session.OpenDatabase(DatabaseName(), true, this);
}

// --- layout and buffers

void TTDEDataSet::ComputeLayout() {
  // The four arrays run in parallel, one entry per field, and start empty so that a second call
  // does not append to the old layout.
  fieldBufOffsets_.clear();
  fieldTypes_.clear();
  fieldSizes_.clear();
  fieldIsBlob_.clear();
  int32_t offset = 0;
  for (int32_t i = 0; i < FieldDefs().Count(); ++i) {
    const framework::TFieldDef& def = FieldDefs().Items(i);
    // A blob takes only the room of a pointer here. With 8-byte pointers, a 4-byte field, a blob
    // and an 8-byte field lie at 0, 4 and 12, and recDataSize_ is 20.
    const int32_t size =
        IsBlobType(def.DataType) ? kBlobSlotSize : format::FieldSlotSize(def.DataType, def.Size);
    fieldBufOffsets_.push_back(offset);
    fieldTypes_.push_back(def.DataType);
    fieldSizes_.push_back(size);
    fieldIsBlob_.push_back(IsBlobType(def.DataType));
    offset += size;
  }
  recDataSize_ = offset;
  // The extra 5 bytes are the bookmark and its flag. With 20 data bytes and 9 calculated bytes,
  // the bookmark starts at 29, the flag is at 33 and the buffer takes 34.
  recBufSize_ = recDataSize_ + CalcFieldsSize() + 5;
}

TRecordBuffer TTDEDataSet::AllocRecordBuffer() {
  auto* buffer = new uint8_t[static_cast<size_t>(recBufSize_)]();
  for (size_t i = 0; i < fieldTypes_.size(); ++i) {
    if (!IsBlobType(fieldTypes_[i])) continue;
    // Each buffer gets streams of its own, so two buffers never share a blob stream.
    TOptimBlobStream* stream = new TOptimBlobStream(BlobTable());
    std::memcpy(buffer + fieldBufOffsets_[i], &stream, sizeof stream);
  }
  return buffer;
}

// Finds the streams through the current layout, so it must run before ComputeLayout changes that.
// The streams are deleted before the memory that holds their pointers. Null is accepted, and the
// caller's pointer ends up null.
void TTDEDataSet::FreeRecordBuffer(TRecordBuffer& buffer) {
  if (!buffer) return;
  for (size_t i = 0; i < fieldTypes_.size(); ++i)
    if (IsBlobType(fieldTypes_[i])) delete LoadStream(buffer + fieldBufOffsets_[i]);
  delete[] buffer;
  buffer = nullptr;
}

// Field numbers count from 1. A null buffer, a number out of range and a field that is not a blob
// all give null.
TOptimBlobStream* TTDEDataSet::BlobStreamIn(TRecordBuffer buffer, int32_t fieldNo) const {
  if (!buffer || fieldNo < 1 || static_cast<size_t>(fieldNo) > fieldTypes_.size()) return nullptr;
  if (!IsBlobType(fieldTypes_[static_cast<size_t>(fieldNo - 1)])) return nullptr;
  return LoadStream(buffer + fieldBufOffsets_[static_cast<size_t>(fieldNo - 1)]);
}

// Needs a buffer from AllocRecordBuffer, whose streams it empties and keeps. Fields are reset one
// by one because zeroing the whole data area would lose the stream pointers.
void TTDEDataSet::InternalInitRecord(TRecordBuffer buffer) {
  // The clock is read only for a record that has a date or a time of day.
  const bool dated = std::any_of(fieldTypes_.begin(), fieldTypes_.end(),
                                 [](int32_t t) { return t == ftDate || t == ftTime; });
  // One clock reading serves all fields, so a date and a time in the same record agree even around
  // midnight.
  const framework::TTimeStamp now =
      dated ? framework::DateTimeToTimeStamp(framework::Now(Sessions().Clock()))
            : framework::TTimeStamp{};
  for (size_t i = 0; i < fieldTypes_.size(); ++i) {
    uint8_t* p = buffer + fieldBufOffsets_[i];
    const int32_t type = fieldTypes_[i];
    if (IsBlobType(type)) {
      LoadStream(p)->Clear();
      continue;
    }
    std::memset(p, 0, static_cast<size_t>(fieldSizes_[i]));
    if (type == ftDateTime) {
      // A date-time starts at midnight of day kDateDelta, which is TDateTime 0, and not at the
      // current time as the other two types do.
      const double ms = framework::TimeStampToMSecs({0, framework::kDateDelta});
      std::memcpy(p, &ms, sizeof ms);
    } else if (type == ftDate) {
      std::memcpy(p, &now.Date, sizeof now.Date);
    } else if (type == ftTime) {
      std::memcpy(p, &now.Time, sizeof now.Time);
    }
  }
  ClearCalcFields(buffer);
}

void TTDEDataSet::ClearCalcFields(TRecordBuffer buffer) {
  if (CalcFieldsSize() > 0)
    std::memset(buffer + recDataSize_, 0, static_cast<size_t>(CalcFieldsSize()));
}

void TTDEDataSet::AllocKeyBuffers() {
  // Freeing first makes a repeated call possible without leaking the earlier set.
  FreeKeyBuffers();
  for (int32_t i = 0; i < kKeyBufferCount; ++i) {
    TRecordBuffer buffer = AllocRecordBuffer();
    InternalInitRecord(buffer);
    keyBuffers_.push_back(buffer);
  }
  keyBuffer_ = keyBuffers_[kiLookup];
}

void TTDEDataSet::FreeKeyBuffers() {
  for (TRecordBuffer& buffer : keyBuffers_) FreeRecordBuffer(buffer);
  keyBuffers_.clear();
  // keyBuffer_ points at one of the buffers just freed, so it must not outlive them.
  keyBuffer_ = nullptr;
}

// --- bookmarks

void TTDEDataSet::GetBookmarkData(TRecordBuffer buffer, framework::TBookmark& data) {
  data.assign(buffer + BookmarkOffset(), buffer + BookmarkOffset() + 4);
}

void TTDEDataSet::SetBookmarkData(TRecordBuffer buffer, const framework::TBookmark& data) {
  // A bookmark shorter than 4 bytes leaves the one in the buffer unchanged.
  if (data.size() >= 4) std::memcpy(buffer + BookmarkOffset(), data.data(), 4);
}

framework::TBookmarkFlag TTDEDataSet::GetBookmarkFlag(TRecordBuffer buffer) {
  return static_cast<framework::TBookmarkFlag>(buffer[BookmarkOffset() + 4]);
}

void TTDEDataSet::SetBookmarkFlag(TRecordBuffer buffer, framework::TBookmarkFlag flag) {
  buffer[BookmarkOffset() + 4] = static_cast<uint8_t>(flag);
}

bool TTDEDataSet::IsBookmarkValid(const framework::TBookmark& bookmark) {
  (void)bookmark;
  return Active();
}

// --- field data

bool TTDEDataSet::GetFieldData(const framework::TField& field, void* buffer) {
  TRecordBuffer rec;
  if (!GetActiveRecBuf(rec)) return false;
  if (field.FieldNo() <= 0) {
    // A calculated field is stored as a presence byte followed by its value; a zero presence byte
    // means null.
    const uint8_t* p = rec + recDataSize_ + field.Offset();
    const bool has = p[0] != 0;
    if (has && buffer) std::memcpy(buffer, p + 1, static_cast<size_t>(field.DataSize()));
    return has;
  }
  // With a null buffer the caller only asks whether there is a value, and a data field always has
  // one.
  if (buffer) {
    const size_t i = static_cast<size_t>(field.FieldNo() - 1);
    // The checked at() also covers the plain indexing below, since the arrays have equal length.
    if (fieldIsBlob_.at(i)) BlobInRecordBuffer();
    const uint8_t* data = rec + fieldBufOffsets_[i];
    // Numbers and flags, the most read, are copied without a call.
    switch (fieldSizes_[i]) {
      case 8:
        std::memcpy(buffer, data, 8);
        break;
      case 2:
        std::memcpy(buffer, data, 2);
        break;
      case 4:
        std::memcpy(buffer, data, 4);
        break;
      default:
        std::memcpy(buffer, data, static_cast<size_t>(fieldSizes_[i]));
        break;
    }
  }
  return true;
}

void TTDEDataSet::SetFieldData(framework::TField& field, const void* buffer) {
  TRecordBuffer rec;
  if (!GetActiveRecBuf(rec)) return;
  if (field.FieldNo() <= 0) {
    uint8_t* p = rec + recDataSize_ + field.Offset();
    // Null clears the presence byte and zeroes the value behind it, so no old bytes remain.
    p[0] = buffer ? 1 : 0;
    if (buffer)
      std::memcpy(p + 1, buffer, static_cast<size_t>(field.DataSize()));
    else
      std::memset(p + 1, 0, static_cast<size_t>(field.DataSize()));
  } else if (buffer) {
    const size_t i = static_cast<size_t>(field.FieldNo() - 1);
    if (fieldIsBlob_.at(i)) BlobInRecordBuffer();
    std::memcpy(rec + fieldBufOffsets_[i], buffer, static_cast<size_t>(fieldSizes_[i]));
  }
  // Clearing a data field stores nothing: data fields are never null.
  if (State() != framework::dsCalcFields && State() != framework::dsFilter)
    DataEvent(framework::deFieldChange, &field);
}

void TTDEDataSet::DataConvert(const framework::TField& field, const void* source, void* dest,
                              bool toNative) {
  using namespace framework;
  const TFieldType type = field.DataType();
  if (type != ftDate && type != ftTime && type != ftDateTime)
    return TDataSet::DataConvert(field, source, dest, toNative);
  if (toNative) {
    double value;
    std::memcpy(&value, source, sizeof value);
    // A value of 1.5 is noon one day after day kDateDelta: a date field stores kDateDelta + 1, a
    // time field stores 43200000 milliseconds, and a date-time field stores both combined as a
    // double.
    const TTimeStamp stamp = DateTimeToTimeStamp(value);
    if (type == ftDate) {
      std::memcpy(dest, &stamp.Date, 4);
    } else if (type == ftTime) {
      std::memcpy(dest, &stamp.Time, 4);
    } else {
      const double ms = TimeStampToMSecs(stamp);
      std::memcpy(dest, &ms, 8);
    }
    return;
  }
  TTimeStamp stamp;
  if (type == ftDate) {
    std::memcpy(&stamp.Date, source, 4);
    stamp.Time = 0;
  } else if (type == ftTime) {
    std::memcpy(&stamp.Time, source, 4);
    // A time of day is placed on the day of TDateTime 0, so 43200000 reads back as 0.5.
    stamp.Date = kDateDelta;
  } else {
    double ms;
    std::memcpy(&ms, source, 8);
    if (!TryMSecsToTimeStamp(ms, stamp)) stamp = TTimeStamp{};
  }
  TDateTime value = 0;
  // A stored number that cannot be converted reads as 0 instead of raising an error.
  if (!TryTimeStampToDateTime(stamp, value)) value = 0;
  std::memcpy(dest, &value, sizeof value);
}

// --- blobs

std::unique_ptr<TTinyBlobStream> TTDEDataSet::CreateBlobStream(framework::TField& field,
                                                               TBlobStreamMode mode) {
  // Reading is allowed in any state; any other mode needs a writable field and a record being
  // edited or inserted.
  if (mode != bmRead) {
    if (field.ReadOnly()) DatabaseErrorFmt(framework::kFieldReadOnly, field.FieldName());
    if (State() != framework::dsEdit && State() != framework::dsInsert)
      DatabaseError(framework::kNotEditing);
  }
  return std::make_unique<TTinyBlobStream>(this, field.FieldNo(), mode);
}

std::string TTDEDataSet::GetBlobBytes(framework::TField& field) {
  std::unique_ptr<TTinyBlobStream> stream = CreateBlobStream(field, bmRead);
  std::string bytes(static_cast<size_t>(stream->Size()), '\0');
  stream->SetPosition(0);
  if (!bytes.empty()) stream->Read(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

void TTDEDataSet::SetBlobBytes(framework::TField& field, const std::string& bytes) {
  std::unique_ptr<TTinyBlobStream> stream = CreateBlobStream(field, bmWrite);
  if (!bytes.empty()) stream->Write(bytes.data(), static_cast<int64_t>(bytes.size()));
}

TOptimBlobStream* TTDEDataSet::CurrentBlobStream(int32_t fieldNo) {
  // The dataset state decides which record this is, so in dsSetKey the stream comes from the key
  // buffer.
  TRecordBuffer rec;
  if (!GetActiveRecBuf(rec)) return nullptr;
  return BlobStreamIn(rec, fieldNo);
}

void TTDEDataSet::BlobFieldChanged(int32_t fieldNo) {
  // A number that matches no field object is ignored without an event.
  if (framework::TField* field = Fields().FieldByNumber(fieldNo))
    DataEvent(framework::deFieldChange, field);
}

}  // namespace engine
